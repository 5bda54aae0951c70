/*
 * Works out the alphabet bar's contents, filtering and geometry from plain texts and numbers,
 * holding no state but the constant label list and a compiled pattern. A label's tag doubles as
 * the selection value, while its text is what availableLabels() collects and labelState() looks
 * up, so both must spell it alike, in capitals. layout() walks labels() in order, so frame i
 * belongs to label i.
 */
#include "mainwindow/covers/AlphabetModel.h"

#include <QRegularExpression>

#include <algorithm>

#include <cmath>

namespace cv::AlphabetModel
{

namespace
{

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

QList<Label> makeLabels()
{
    QList<Label> labels{{QStringLiteral("All"), kAll}, {QStringLiteral("#"), kOther}};
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        labels.append({QString(QLatin1Char(letter)), letter});
    return labels;
}

} // namespace

const QList<Label>& labels()
{
    static const QList<Label> all = makeLabels();
    return all;
}

QSet<QString> availableLabels(const QStringList& firstLetterTexts)
{
    // A collection gives one text per item, nearly always a letter its series shares with many
    // items: each distinct text is taken apart once, so an item costs no list of parts or copy.
    QSet<QString> read;
    QSet<QString> available;
    for (const QString& text : firstLetterTexts) {
        if (read.contains(text))
            continue;
        read.insert(text);
        for (const QString& rawPart : text.split(QLatin1Char(';'))) {
            const QString part = rawPart.trimmed();
            if (part.isEmpty())
                continue;
            const bool hasLetter = std::any_of(part.cbegin(), part.cend(), isAsciiLetter);
            // Upper case matches the label texts: "s; 1" yields "S" and "#".
            available.insert(hasLetter ? part.toUpper() : QStringLiteral("#"));
        }
    }
    return available;
}

LabelState labelState(const Label& label, const QSet<QString>& available, int selection)
{
    // Tested before availability, so the chosen label stays Selected even when no item has it any
    // more.
    if (label.tag == selection)
        return LabelState::Selected;
    if (label.tag == kAll || available.contains(label.text))
        return LabelState::Available;
    return LabelState::Unavailable;
}

bool matchesSelection(int selection, const QString& firstLetters)
{
    if (selection <= kAll)
        return true;
    if (selection == kOther) {
        // Any value may begin with a non-letter, not only the first one: the bar offers "#" for
        // "1;S", so choosing "#" has to find that item too.
        static const QRegularExpression anyNonLetter(QStringLiteral("(^|;)[^a-zA-Z;]"));
        // The pattern's class also excludes ";", so an empty value does not count: "#" keeps
        // neither ";S" nor an empty text.
        return firstLetters.contains(anyNonLetter);
    }
    const QChar letter(selection);
    return firstLetters.contains(letter, Qt::CaseInsensitive);
}

bool folderMatchesGroup(const QString& groupTitle, const QString& folderSortName)
{
    if (groupTitle.isEmpty())
        return true;
    if (folderSortName.isEmpty())
        return false;
    const QChar first = folderSortName.front();
    // Digits count here too, so a folder "300" belongs to both "#" and "0-9", but not to the
    // quotation mark group.
    if (groupTitle == QLatin1String("#"))
        return !isAsciiLetter(first);
    if (groupTitle == QLatin1String("\""))
        return !isAsciiLetter(first) && !(first >= QLatin1Char('0') && first <= QLatin1Char('9'));
    if (groupTitle == QLatin1String("0-9"))
        return first >= QLatin1Char('0') && first <= QLatin1Char('9');
    return folderSortName.startsWith(groupTitle, Qt::CaseInsensitive);
}

QList<LabelFrame> layout(double barWidth)
{
    const double room = barWidth - 45.0;
    const double allCandidate = std::floor(room / 25.0) - 2.0;
    const double allWidth = allCandidate > 30.0 ? allCandidate : 30.0;
    // What "All" leaves is split among the 27 other labels, each share including the 2 pixel gap.
    // For a bar 1000 wide, room is 955, "All" gets 36 and a share is about 34.04, so letters are
    // 32 wide; "All" starts at 5, "#" at 43 and "A" at 77.
    const double share = (room - allWidth) / 27.0;
    const double letterWidth = share > 20.0 ? std::floor(share - 2.0) : 18.0;

    QList<LabelFrame> frames;
    frames.reserve(labels().size());
    double x = 5.0;
    for (const Label& label : labels()) {
        const double width = label.tag == kAll ? allWidth : letterWidth;
        frames.append({static_cast<int>(x), static_cast<int>(width)});
        x = std::trunc(x + width + 2.0);
    }
    return frames;
}

} // namespace cv::AlphabetModel
