#pragma once

#include <QString>
#include <QStringList>

// Text helpers used across the application: identities, the title capitalisation methods and sort
// titles chosen in the preferences, the list columns' sort comparison, trimming, prices and paths.
// The word lists are the user's settings, passed in lower case by the callers. A "word" is a piece
// of the text between single spaces: tabs and line breaks belong to the word.
namespace cv::CBString
{

// A new random identity: 32 lower-case hexadecimal digits without dashes.
QString UUID();

// Each word capitalised (first letter upper case, the rest lower case) unless it starts with a
// digit, which is left exactly as it is ("2nd issue" → "2nd Issue").
QString capitalizedStringWithoutNumbers(const QString& text);

// The text lower-cased; the first word capitalised; later words capitalised unless listed.
QString capitalizedStringWithExceptions(const QString& text, const QStringList& exceptions);

// Lower case with the original first character upper-cased, then trimmed at both ends.
QString capitalizedFirstLetterString(const QString& text);

// All lower case when the first word is listed, else capitalizedFirstLetterString().
QString capitalizedFirstLetterStringWithExceptions(const QString& text,
                                                   const QStringList& exceptions);

// The preference's capitalisation methods: 1 upper case, 2 lower case, 3 first letter, 4 first
// letter with exceptions, 5 words without numbers, 6 words with exceptions. Any other method, or
// an empty text, gives an empty text.
QString makeCapitalizedTitleWithMethod(const QString& text, int method,
                                       const QStringList& exceptions);

// The text without its first word when it has more than one word and the first is listed.
QString stringByRemovingFirstWordInArray(const QString& text, const QStringList& words);

// The sort title: the text without a listed leading word ("The", "A", ...).
QString makeTitleSortWithExceptions(const QString& text, const QStringList& words);

// The list columns' ordering: "[None]" first, then case-insensitive with digit runs compared by
// value ("Issue 9" before "Issue 10"). A strict weak ordering: texts equal but for case, or for
// leading zeros of a number, compare 0 from either side. Negative, 0 or positive.
int alphaNumericCompare(const QString& left, const QString& right);

// True when nothing but spaces is left (tabs and line breaks count as content).
bool isBlank(const QString& text);

// A price typed with a leading currency sign as bare digits: "$ 1 000" → "1000". Texts that
// start with a digit are returned unchanged.
QString removeCurrency(const QString& text);

QString stringWithoutNewLine(const QString& text);

// Trimming of spaces and tabs; line breaks are kept.
QString stringByTrimmingLeadingWhitespace(const QString& text);
QString stringByTrimmingEndingWhitespace(const QString& text);
QString stringByTrimmingLeadingAndEndingWhiteSpace(const QString& text);

// The first character (a whole surrogate pair when it is one); empty for an empty text.
QString getFirstLetter(const QString& text);

// A file URL text as a path: cut at the first "?", then without a leading "file://".
QString removeFileString(const QString& text);

// The description of the kind of file at this path, from the shared MIME database.
QString humanReadableFiletype(const QString& path);

} // namespace cv::CBString
