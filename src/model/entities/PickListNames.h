#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The naming rules of pick-list values and persons: leading articles, sort names, splitting a
// typed name into its parts and joining the parts again. Pure functions of the texts, so the
// entity classes only read and write their fields around them.
namespace cv::model::PickListNames
{

// Spaces and tabs at both ends removed; line breaks stay.
QString trimBlanks(const QString& text);

// --- Pick-list values ---------------------------------------------------------------------------

struct ArticleSplit {
    QString article; // as typed
    QString rest;
};
// The first entry of `articles` (each trimmed and followed by one space) that the trimmed text
// begins with, ignoring letter case; nothing when none does. An article alone is no match.
std::optional<ArticleSplit> splitLeadingArticle(const QString& text, const QStringList& articles);

// "Name, The" when both are set, else the name, else the display name.
QString valueSortName(const QString& name, const QString& the, const QString& displayName);
// "The Name" when both are set, the name alone without an article; nothing without a name.
std::optional<QString> valueDisplayName(const QString& name, const QString& the);
// The text a value sorts and groups by: its sort name (else display name) without a leading
// article of the lower-case list.
QString valueSortText(const QString& sortName, const QString& displayName,
                      const QStringList& articles);

// --- Persons
// --------------------------------------------------------------------------------------

struct PersonName {
    QString first;
    QString last;
    QString the;
};
// "Lee, Stan" and "Stan Lee" both give first Stan, last Lee; a leading article is kept apart; the
// split is at the first space ("Mary Jane Watson": Mary / Jane Watson).
PersonName splitPersonName(const QString& displayName, const QStringList& articles);
QString personSortName(const PersonName& name, const QString& displayName);
// The non-empty parts of article, first and last name joined by spaces; nothing when all are empty.
std::optional<QString> personDisplayName(const PersonName& name);

// --- Characters
// -----------------------------------------------------------------------------------

// How a character's display and sort names are built from its real name and alias (the user
// default "kPreferencesAutoGenerateCharacterName"; unset reads 0, which is real name only too).
enum class CharacterNameMode {
    RealNameOnly,      // 0 and 4
    AliasWithRealName, // 1: "The Comet (Anna Berg)"
    RealNameWithAlias, // 2: "Anna Berg (The Comet)"
    AliasOnly,         // 3
    None               // any other value: nothing is derived
};
CharacterNameMode characterNameMode(int setting);

struct CharacterName {
    PersonName person;
    QString alias;
};
// Nothing for CharacterNameMode::None: the stored sort name stays.
std::optional<QString> characterSortName(const CharacterName& name, const QString& displayName,
                                         CharacterNameMode mode);
// Nothing when the display name stays as it is.
std::optional<QString> characterDisplayName(const CharacterName& name, CharacterNameMode mode);
// The fields read from a display name under the mode; nothing when no field changes (an empty
// name or CharacterNameMode::None).
std::optional<CharacterName> splitCharacterName(const QString& displayName,
                                                const CharacterName& current,
                                                CharacterNameMode mode);
// Real-name sort text, else alias sort text, else the display name.
QString characterRealName(const CharacterName& name, const QString& displayName);

struct Brackets {
    bool success = false;
    QString before;
    QString between;
};
// The text before the first "(" and what follows it without the brackets at its ends:
// "X (Y) Z" gives "X" and "Y) Z".
Brackets parseBrackets(const QString& text);
// A real name: "Berg, Anna", "Anna Berg", "Anna B. Berg" (initials join the first name).
void readRealName(const QString& text, PersonName& name);
// An alias: "Comet, The" and "The Comet" give alias Comet, article The; only "the" is an article.
void readAlias(const QString& text, CharacterName& name);

} // namespace cv::model::PickListNames
