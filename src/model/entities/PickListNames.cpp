/*
 * Splits typed names into first name, last name, alias and article, and builds display and sort
 * texts back from those parts. The functions keep no state, so they can be called in any order.
 * Many return an optional: nothing means that the parts gave no text or the mode is None, and some
 * functions then fall back to the display name. For characters one mode steers both directions, so
 * a name must be split with the same mode it was shown in, or the alias and real name land in the
 * wrong parts.
 */
#include "model/entities/PickListNames.h"

#include "foundation/CBDebugger.h"
#include "foundation/CBString.h"

namespace cv::model::PickListNames
{

namespace
{

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// "%@, %@" or "%@ %@" of two parts when both are set, else the one that is, else nothing.
std::optional<QString> joinParts(const QString& a, const QString& b, QLatin1StringView separator,
                                 bool bothOnly = false)
{
    if (!a.isEmpty() && !b.isEmpty())
        return a + separator + b;
    if (bothOnly)
        return std::nullopt;
    if (!a.isEmpty())
        return a;
    if (!b.isEmpty())
        return b;
    return std::nullopt;
}

QString empty()
{
    return QStringLiteral("");
}

std::optional<QString> realSortText(const PersonName& n)
{
    // Last name first: "Jane" and "Doe" give "Doe, Jane", while a single part stands alone without
    // a comma.
    return joinParts(n.last, n.first, QLatin1StringView(", "));
}

std::optional<QString> realDisplayText(const PersonName& n)
{
    if (!n.first.isEmpty() && !n.last.isEmpty())
        return n.first + QLatin1Char(' ') + n.last;
    if (!n.last.isEmpty())
        return n.last;
    if (!n.first.isEmpty())
        return n.first;
    return std::nullopt;
}

// The article without an alias is ignored.
std::optional<QString> aliasSortText(const CharacterName& n)
{
    if (n.alias.isEmpty())
        return std::nullopt;
    // The article moves behind the alias for sorting: "The" and "Phantom" give "Phantom, The",
    // which files under P.
    return n.person.the.isEmpty() ? n.alias : n.alias + QStringLiteral(", ") + n.person.the;
}

std::optional<QString> aliasDisplayText(const CharacterName& n)
{
    if (n.alias.isEmpty())
        return std::nullopt;
    return n.person.the.isEmpty() ? n.alias : n.person.the + QLatin1Char(' ') + n.alias;
}

std::optional<QString> firstOf(std::initializer_list<std::optional<QString>> candidates)
{
    // Picks the first candidate that holds a value, so the order of the list is the order of
    // preference.
    for (const auto& c : candidates) {
        if (c)
            return c;
    }
    return std::nullopt;
}

// "primary (secondary)" when both exist.
std::optional<QString> withBrackets(const std::optional<QString>& primary,
                                    const std::optional<QString>& secondary)
{
    if (primary && secondary)
        return *primary + QStringLiteral(" (") + *secondary + QLatin1Char(')');
    return std::nullopt;
}

} // namespace

QString trimBlanks(const QString& text)
{
    // Strips only spaces and tabs, unlike QString::trimmed, which also removes line breaks.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

std::optional<ArticleSplit> splitLeadingArticle(const QString& text, const QStringList& articles)
{
    const QString rest = trimBlanks(text);
    for (const QString& entry : articles) {
        // The added space makes the article match whole words only: "The" is found in "The
        // Phantom" but not in "Theodore". A blank entry leaves just that space, and the size test
        // below skips it.
        const QString prefix = trimBlanks(entry) + QLatin1Char(' ');
        if (prefix.size() > 1 && rest.startsWith(prefix, Qt::CaseInsensitive))
            return ArticleSplit{trimBlanks(rest.left(prefix.size())),
                                trimBlanks(rest.mid(prefix.size()))};
    }
    return std::nullopt;
}

QString valueSortName(const QString& name, const QString& the, const QString& displayName)
{
    // An article counts only together with a name; without a name the display name is used,
    // whatever the article.
    if (!name.isEmpty() && !the.isEmpty())
        return name + QStringLiteral(", ") + the;
    return !name.isEmpty() ? name : displayName;
}

std::optional<QString> valueDisplayName(const QString& name, const QString& the)
{
    if (name.isEmpty())
        return std::nullopt;
    return the.isEmpty() ? name : the + QLatin1Char(' ') + name;
}

QString valueSortText(const QString& sortName, const QString& displayName,
                      const QStringList& articles)
{
    const QString text = sortName.isEmpty() ? displayName : sortName;
    return CBString::stringByRemovingFirstWordInArray(text, articles);
}

PersonName splitPersonName(const QString& displayName, const QStringList& articles)
{
    PersonName result;
    QString text = trimBlanks(displayName);
    // A comma means the last name was typed first: "Doe, Jane" gives last "Doe" and first "Jane".
    // No leading article is looked for in this form.
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        result.last = trimBlanks(text.left(comma));
        result.first = trimBlanks(text.mid(comma + 1));
        result.the = empty();
        return result;
    }
    if (const auto split = splitLeadingArticle(text, articles)) {
        result.the = split->article;
        text = split->rest;
        CBDebugger::addDebug(
            QStringLiteral("Found the: '%1' remaining: '%2'").arg(result.the, text));
    } else {
        result.the = empty();
    }
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    // A single word counts as the last name. Otherwise the first space divides the text, so "Jane
    // Mary Doe" gives first "Jane" and last "Mary Doe"; unlike readRealName, this does not move a
    // middle initial to the first name.
    if (space < 0) {
        result.last = text;
        result.first = empty();
    } else {
        result.first = trimBlanks(text.left(space));
        result.last = trimBlanks(text.mid(space + 1));
    }
    return result;
}

QString personSortName(const PersonName& n, const QString& displayName)
{
    // The order of the tests matters: first and last name together win, and the article is then
    // left out. It only shows beside a single part, so "The" and "Doe" give "Doe, The".
    if (!n.last.isEmpty() && !n.first.isEmpty())
        return n.last + QStringLiteral(", ") + n.first;
    if (!n.last.isEmpty() && !n.the.isEmpty())
        return n.last + QStringLiteral(", ") + n.the;
    if (!n.first.isEmpty() && !n.the.isEmpty())
        return n.first + QStringLiteral(", ") + n.the;
    if (!n.last.isEmpty())
        return n.last;
    if (!n.first.isEmpty())
        return n.first;
    return displayName;
}

std::optional<QString> personDisplayName(const PersonName& n)
{
    QStringList parts;
    for (const QString* part : {&n.the, &n.first, &n.last}) {
        if (!part->isEmpty())
            parts << *part;
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QLatin1Char(' '));
}

CharacterNameMode characterNameMode(int setting)
{
    // Settings 0 and 4 share a mode; a value outside 0 to 4 gives None, with which the character
    // functions below neither build nor split a name.
    switch (setting) {
    case 0:
    case 4:
        return CharacterNameMode::RealNameOnly;
    case 1:
        return CharacterNameMode::AliasWithRealName;
    case 2:
        return CharacterNameMode::RealNameWithAlias;
    case 3:
        return CharacterNameMode::AliasOnly;
    default:
        return CharacterNameMode::None;
    }
}

std::optional<QString> characterSortName(const CharacterName& name, const QString& displayName,
                                         CharacterNameMode mode)
{
    const auto real = realSortText(name.person);
    const auto alias = aliasSortText(name);
    std::optional<QString> sort;
    switch (mode) {
    case CharacterNameMode::RealNameOnly:
        sort = firstOf({real, alias});
        break;
    case CharacterNameMode::AliasWithRealName:
        // With alias "Phantom", article "The" and real name Jane Doe this gives "Phantom, The
        // (Doe, Jane)". Without a real name the alias stands alone, and without an alias the real
        // name does, with no brackets.
        sort = alias ? firstOf({withBrackets(alias, real), alias}) : real;
        break;
    case CharacterNameMode::RealNameWithAlias:
        sort = firstOf({withBrackets(real, alias), real, alias});
        break;
    case CharacterNameMode::AliasOnly:
        sort = firstOf({alias, real});
        break;
    case CharacterNameMode::None:
        // None answers nothing at all, whereas a mode that finds no usable parts ends at the
        // fallback to the display name below.
        return std::nullopt;
    }
    return sort.value_or(displayName);
}

std::optional<QString> characterDisplayName(const CharacterName& name, CharacterNameMode mode)
{
    // Takes the same choices as characterSortName but with the parts in reading order, as in "The
    // Phantom (Jane Doe)". There is no fallback here: without a usable part the answer is nothing.
    const auto real = realDisplayText(name.person);
    const auto alias = aliasDisplayText(name);
    switch (mode) {
    case CharacterNameMode::RealNameOnly:
        return firstOf({real, alias});
    case CharacterNameMode::AliasWithRealName:
        return alias ? firstOf({withBrackets(alias, real), alias}) : real;
    case CharacterNameMode::RealNameWithAlias:
        return firstOf({withBrackets(real, alias), real, alias});
    case CharacterNameMode::AliasOnly:
        return firstOf({alias, real});
    case CharacterNameMode::None:
        break;
    }
    return std::nullopt;
}

std::optional<CharacterName>
splitCharacterName(const QString& displayName, const CharacterName& current, CharacterNameMode mode)
{
    if (displayName.isEmpty() || mode == CharacterNameMode::None)
        return std::nullopt;
    // Each branch below writes first name, last name, alias and article, so no part of the
    // previous name lingers beside the new one. Keep this when adding a mode: readRealName leaves
    // the alias and article alone, and readAlias leaves the first and last name alone.
    CharacterName result = current;
    auto asRealName = [&](const QString& text) {
        readRealName(text, result.person);
        result.alias = empty();
        result.person.the = empty();
    };
    auto asAlias = [&](const QString& text) {
        readAlias(text, result);
        result.person.first = empty();
        result.person.last = empty();
    };
    // Only the two combined modes use the brackets. In the others they stay part of the text: as a
    // real name, "Jane Doe (X)" gives last name "Doe (X)".
    const Brackets brackets = parseBrackets(displayName);
    switch (mode) {
    case CharacterNameMode::RealNameOnly:
        asRealName(displayName);
        break;
    case CharacterNameMode::AliasWithRealName:
        if (brackets.success) {
            readAlias(brackets.before, result);
            readRealName(brackets.between, result.person);
        } else {
            asAlias(displayName);
        }
        break;
    case CharacterNameMode::RealNameWithAlias:
        if (brackets.success) {
            readRealName(brackets.before, result.person);
            readAlias(brackets.between, result);
        } else {
            asRealName(displayName);
        }
        break;
    case CharacterNameMode::AliasOnly:
        asAlias(displayName);
        break;
    case CharacterNameMode::None:
        break;
    }
    return result;
}

QString characterRealName(const CharacterName& name, const QString& displayName)
{
    // Prefers the real name whatever the mode, then the alias, then the display name.
    return firstOf({realSortText(name.person), aliasSortText(name)}).value_or(displayName);
}

Brackets parseBrackets(const QString& text)
{
    Brackets result;
    // The first opening bracket divides the text: "Phantom (Jane Doe)" gives before "Phantom" and
    // between "Jane Doe". Success needs only that bracket, so a name still being typed without its
    // closing one splits too.
    const qsizetype open = text.indexOf(QLatin1Char('('));
    if (open < 0) {
        result.before = empty();
        result.between = empty();
        return result;
    }
    result.success = true;
    result.before = text.left(open).trimmed();
    QString between = text.mid(open).trimmed();
    qsizetype begin = 0;
    qsizetype end = between.size();
    auto isBracket = [](QChar c) { return c == QLatin1Char('(') || c == QLatin1Char(')'); };
    // Removes runs of brackets at both ends, so "((Jane))" also gives "Jane".
    while (begin < end && isBracket(between[begin]))
        ++begin;
    while (end > begin && isBracket(between[end - 1]))
        --end;
    result.between = between.mid(begin, end - begin).trimmed();
    return result;
}

void readRealName(const QString& text, PersonName& name)
{
    const QString trimmed = text.trimmed();
    // The comma form is taken as typed, last name first, and returns before the search for an
    // initial. The article is not touched here; the caller sets it.
    const qsizetype comma = trimmed.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        name.last = trimmed.left(comma).trimmed();
        name.first = trimmed.mid(comma + 1).trimmed();
        return;
    }
    const qsizetype space = trimmed.indexOf(QLatin1Char(' '));
    if (space < 0) {
        name.last = trimmed;
        name.first = empty();
        return;
    }
    name.first = trimmed.left(space);
    name.last = trimmed.mid(space + 1).trimmed();
    const qsizetype next = name.last.indexOf(QLatin1Char(' '));
    if (next < 0)
        return;
    const QString word = name.last.left(next);
    // A middle initial belongs to the first name: "John Q. Doe" is first split into "John" and "Q.
    // Doe", then becomes "John Q." and "Doe". Only one initial moves, so "J. R. R. Doe" ends as
    // "J. R." and "R. Doe". In "John Q." nothing follows the initial, and it stays the last name.
    const bool initial = word.size() == 1 || (word.size() == 2 && word.contains(QLatin1Char('.')));
    if (initial) {
        name.first = name.first + QLatin1Char(' ') + word;
        name.last = name.last.mid(next + 1).trimmed();
    }
}

void readAlias(const QString& text, CharacterName& name)
{
    const QString trimmed = text.trimmed();
    const qsizetype comma = trimmed.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        const QString after = trimmed.mid(comma + 1);
        // Only "the", in any case, counts as an article behind the comma: "Phantom, The" gives
        // alias "Phantom" and article "The". With any other ending the whole text, comma included,
        // is the alias.
        if (after.trimmed().toLower() == QLatin1String("the")) {
            name.alias = trimmed.left(comma).trimmed();
            name.person.the = after.trimmed();
        } else {
            name.alias = trimmed;
            name.person.the = empty();
        }
        return;
    }
    const qsizetype space = trimmed.indexOf(QLatin1Char(' '));
    // The article keeps the case it was typed in. A text of just "The" has no space and falls
    // through to become the alias itself.
    if (space >= 0 && trimmed.left(space).toLower() == QLatin1String("the")) {
        name.alias = trimmed.mid(space + 1).trimmed();
        name.person.the = trimmed.left(space);
        return;
    }
    name.alias = trimmed;
    name.person.the = empty();
}

} // namespace cv::model::PickListNames
