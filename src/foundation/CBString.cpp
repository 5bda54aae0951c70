/*
 * Reworks titles, prices and paths as pure functions: each takes its text by const reference and
 * returns a new value. Capitalisation splits a title on single spaces, treats each piece and joins
 * them again, with makeCapitalizedTitleWithMethod() picking the variant by number. Listed words
 * are matched against lower-cased pieces, so a list entry holding a capital never matches.
 * alphaNumericCompare() walks two texts in step and hands digit runs to compareNumbers(), which
 * moves both of its positions.
 */
#include "foundation/CBString.h"

#include <QMimeDatabase>
#include <QUuid>

namespace cv::CBString
{

namespace
{

const QChar kSpace = QLatin1Char(' ');

// First character of every whitespace-delimited run upper case, the rest lower case.
QString capitalizedWord(const QString& word)
{
    QString result = word.toLower();
    bool atWordStart = true;
    for (QChar& c : result) {
        // Pieces are split on spaces only, so a tab or line break can sit inside one; the letter
        // after it is capitalised too.
        if (c.isSpace()) {
            atWordStart = true;
            continue;
        }
        if (atWordStart)
            c = c.toUpper();
        atWordStart = false;
    }
    return result;
}

bool startsWithDigit(const QString& text)
{
    return !text.isEmpty() && text.front().isDigit();
}

QString firstWord(const QString& text)
{
    const qsizetype space = text.indexOf(kSpace);
    return space < 0 ? text : text.left(space);
}

bool isSpaceOrTab(QChar c)
{
    return c == kSpace || c == QLatin1Char('\t');
}

// A digit met against a non-digit sorts as "0" whatever its value or script, so that numbers
// equal by value (05, 5, and the same in other scripts' digits) order alike against any text.
char16_t sortKey(QChar c)
{
    return c.isDigit() ? u'0' : c.toCaseFolded().unicode();
}

// Compares the digit runs starting at `l` and `r` by value and moves both past their run.
int compareNumbers(const QString& left, qsizetype& l, const QString& right, qsizetype& r)
{
    auto skipZeros = [](const QString& s, qsizetype& i) {
        while (i < s.size() && s[i].digitValue() == 0)
            ++i;
    };
    auto runEnd = [](const QString& s, qsizetype i) {
        while (i < s.size() && s[i].isDigit())
            ++i;
        return i;
    };
    // Leading zeros go first so that the length of what remains tells the size: 007 becomes 7, and
    // a run of zeros alone becomes empty, smaller than any other number.
    skipZeros(left, l);
    skipZeros(right, r);
    const qsizetype lEnd = runEnd(left, l);
    const qsizetype rEnd = runEnd(right, r);
    int result = 0;
    // More digits means a larger number, so 10 (two digits) beats 9 (one) without comparing
    // digits. Nothing is converted to an integer, so a run of any length cannot overflow.
    if (lEnd - l != rEnd - r) {
        result = lEnd - l < rEnd - r ? -1 : 1;
    } else {
        for (qsizetype i = 0; i < lEnd - l && result == 0; ++i)
            result = left[l + i].digitValue() - right[r + i].digitValue();
    }
    // Both positions must move even when the runs are equal, since the caller continues its loop
    // from here without stepping itself.
    l = lEnd;
    r = rEnd;
    return result;
}

} // namespace

QString UUID()
{
    return QUuid::createUuid().toString(QUuid::Id128).toLower();
}

QString capitalizedStringWithoutNumbers(const QString& text)
{
    // The split keeps empty pieces, so repeated, leading and trailing spaces come back unchanged
    // from the join.
    QStringList words = text.split(kSpace);
    for (QString& word : words) {
        if (!startsWithDigit(word))
            word = capitalizedWord(word);
    }
    return words.join(kSpace);
}

QString capitalizedStringWithExceptions(const QString& text, const QStringList& exceptions)
{
    QStringList words = text.toLower().split(kSpace);
    for (qsizetype i = 0; i < words.size(); ++i) {
        // Position 0 is exempt from the list: with "the" and "of" listed, "THE LORD OF THE RINGS"
        // gives "The Lord of the Rings".
        if (i == 0 || !exceptions.contains(words[i]))
            words[i] = capitalizedWord(words[i]);
    }
    return words.join(kSpace);
}

QString capitalizedFirstLetterString(const QString& text)
{
    if (text.isEmpty())
        return text;
    QString result = text.toLower();
    const QChar first = text.front();
    if (!first.isDigit())
        result[0] = first.toUpper();
    // Trimming comes last, so a leading space takes the place of the capital: " Batman" gives
    // "batman".
    return result.trimmed();
}

QString capitalizedFirstLetterStringWithExceptions(const QString& text,
                                                   const QStringList& exceptions)
{
    if (exceptions.contains(firstWord(text).toLower()))
        return text.toLower();
    return capitalizedFirstLetterString(text);
}

QString makeCapitalizedTitleWithMethod(const QString& text, int method,
                                       const QStringList& exceptions)
{
    if (text.isEmpty())
        return {};
    switch (method) {
    case 1:
        return text.toUpper();
    case 2:
        return text.toLower();
    case 3:
        return capitalizedFirstLetterString(text);
    case 4:
        return capitalizedFirstLetterStringWithExceptions(text, exceptions);
    case 5:
        return capitalizedStringWithoutNumbers(text);
    case 6:
        return capitalizedStringWithExceptions(text, exceptions);
    default:
        return {};
    }
}

QString stringByRemovingFirstWordInArray(const QString& text, const QStringList& words)
{
    const qsizetype space = text.indexOf(kSpace);
    // A text without a space is kept even when listed, so a title "The" does not end up empty.
    // Only one word is dropped per call.
    if (space < 0 || !words.contains(text.left(space).toLower()))
        return text;
    return text.mid(space + 1);
}

QString makeTitleSortWithExceptions(const QString& text, const QStringList& words)
{
    if (text.isEmpty())
        return {};
    return stringByRemovingFirstWordInArray(text, words);
}

int alphaNumericCompare(const QString& left, const QString& right)
{
    static const QString none = QStringLiteral("[None]");
    const bool leftNone = left == none;
    const bool rightNone = right == none;
    // The marker is matched exactly, case included. Left alone gives 0 - 1 = -1, right alone gives
    // 1, both give 0.
    if (leftNone || rightNone)
        return int(rightNone) - int(leftNone);

    qsizetype l = 0;
    qsizetype r = 0;
    while (l < left.size() && r < right.size()) {
        if (left[l].isDigit() && right[r].isDigit()) {
            // For "Issue 9" and "Issue 10" the equal prefix is passed, then one digit against two
            // returns -1. Equal values such as 05 and 5 carry on behind both runs.
            if (const int byValue = compareNumbers(left, l, right, r))
                return byValue;
            continue;
        }
        const char16_t a = sortKey(left[l]);
        const char16_t b = sortKey(right[r]);
        if (a != b)
            return a < b ? -1 : 1;
        ++l;
        ++r;
    }
    // One text has run out with no difference found, so the shorter sorts first: "Issue" against
    // "Issue 2" gives 0 - 1 = -1.
    const bool leftDone = l == left.size();
    const bool rightDone = r == right.size();
    return int(rightDone) - int(leftDone);
}

bool isBlank(const QString& text)
{
    for (const QChar c : text) {
        if (c != kSpace)
            return false;
    }
    // An empty text also counts as blank.
    return true;
}

QString removeCurrency(const QString& text)
{
    if (text.isEmpty() || startsWithDigit(text))
        return text;
    return text.mid(1).remove(kSpace);
}

QString stringWithoutNewLine(const QString& text)
{
    return QString(text).remove(QLatin1Char('\n'));
}

QString stringByTrimmingLeadingWhitespace(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && isSpaceOrTab(text[start]))
        ++start;
    return text.mid(start);
}

QString stringByTrimmingEndingWhitespace(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && isSpaceOrTab(text[end - 1]))
        --end;
    return text.left(end);
}

QString stringByTrimmingLeadingAndEndingWhiteSpace(const QString& text)
{
    return stringByTrimmingEndingWhitespace(stringByTrimmingLeadingWhitespace(text));
}

QString getFirstLetter(const QString& text)
{
    if (text.isEmpty())
        return {};
    // The size is checked before the second unit is read; an unpaired surrogate is returned as a
    // single unit.
    const bool pair = text.size() > 1 && text[0].isHighSurrogate() && text[1].isLowSurrogate();
    return text.left(pair ? 2 : 1);
}

QString removeFileString(const QString& text)
{
    static const QString scheme = QStringLiteral("file://");
    const qsizetype query = text.indexOf(QLatin1Char('?'));
    const QString path = query < 0 ? text : text.left(query);
    return path.startsWith(scheme) ? path.mid(scheme.size()) : path;
}

QString humanReadableFiletype(const QString& path)
{
    // The default match mode may read the file's content as well as its name, so this can touch
    // the disk.
    return QMimeDatabase().mimeTypeForFile(path).comment();
}

} // namespace cv::CBString
