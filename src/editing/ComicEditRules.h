#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// The conveniences of the comic edit window that follow the user's settings: a rating marks the
// comic read, marking it read fills in today as the read date, typing a read date marks it read,
// and the sort title drops a leading article. They act only on what the user does; opening items
// never changes them.
namespace cv::ComicEditRules
{

struct ReadDate {
    QString year; // "2015", "3", "7": no leading zeros
    QString month;
    QString day;
};

struct ReadSettings {
    bool ratingChangesRead = false; // "kPreferencesRatingChangesReadSeenIt"
    bool readChangesDate = false;   // "kPreferencesReadItSeenItChangesDate"
};

// The read box was switched (on or mixed: `notOff`): the read date to fill in, if any.
std::optional<ReadDate> readDateForReadBox(bool notOff, const ReadSettings& settings,
                                           const QDate& today);

// The rating control changed: whether the read box turns on, and the date it then brings.
struct RatingOutcome {
    bool setRead = false;
    std::optional<ReadDate> readDate;
};
RatingOutcome ratingChanged(int rating, const ReadSettings& settings, const QDate& today);

// A read date part was typed: whether the read box turns on (never off).
inline bool readDateTyped(const QString& text)
{
    return !text.isEmpty();
}

// The sort title for `title`: without its first word when the title has two or more words and
// that word, in lower case, is listed; the words joined by single blanks. Nothing for an empty
// title (the sort title stays as it is).
std::optional<QString> sortTitle(const QString& title, const QStringList& sortWords);

// The capitalisation the settings choose for the title button ("kPreferencesCapitalization...").
struct Capitalization {
    int method = 0;
    QStringList exceptions;
};
// The title recapitalised by the chosen method. Nothing for an empty title, and nothing when the
// method gives no text (none chosen yet): the button never empties a title.
std::optional<QString> capitalizedTitle(const QString& title, const Capitalization& settings);

} // namespace cv::ComicEditRules
