#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The rules of the alphabet bar: its 28 labels ("All", "#", "A" to "Z"), which of them have items,
// which items a chosen label keeps, and how the labels share the bar's width. The bar's widgets
// only draw what these answer.
namespace cv::AlphabetModel
{

// The selection values of the labels: 0 for "All", the character code for the others.
constexpr int kAll = 0;
constexpr int kOther = '#';

struct Label {
    QString text;
    int tag;
};

// The 28 labels in bar order.
const QList<Label>& labels();

// The label texts that have items, from each item's first letters ("S;B" for an item whose
// first-letter field holds two values): a part beginning with a letter a to z in either case
// offers that letter, any other part (a digit, an accented letter) offers "#". "All" always has
// items and is not listed.
QSet<QString> availableLabels(const QStringList& firstLetterTexts);

enum class LabelState { Unavailable, Available, Selected };

// How a label is drawn and whether it reacts to clicks (only Unavailable does not).
LabelState labelState(const Label& label, const QSet<QString>& available, int selection);

// Whether an item with the first letters `firstLetters` is kept by the bar's selection: every item
// for "All"; for "#" an item with any value beginning with something other than a letter a to z;
// for a letter an item with that letter, in either case, among its first letters. An item without
// first letters is only kept by "All".
bool matchesSelection(int selection, const QString& firstLetters);

// Whether a folder with the sort name `folderSortName` belongs to the first-letter group titled
// `groupTitle`: "#" for names beginning with a non-letter, a double quotation mark for names
// beginning with neither letter nor digit, "0-9" for names beginning with a digit, any other
// title for names beginning with it, case-insensitively. An empty title keeps every folder.
bool folderMatchesGroup(const QString& groupTitle, const QString& folderSortName);

struct LabelFrame {
    int x;
    int width;
};

constexpr int kLabelY = 4;
constexpr int kLabelHeight = 18;

// The labels laid out from x = 5 across a bar `barWidth` wide, 2 pixels apart: "All" at least 30
// wide, the others at least 18; on a narrow bar the last letters may fall outside it.
QList<LabelFrame> layout(double barWidth);

} // namespace cv::AlphabetModel
