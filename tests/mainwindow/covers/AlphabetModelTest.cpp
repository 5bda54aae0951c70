/*
 * Checks the rules behind the alphabet bar without any widget, and the fixed list of toolbar
 * items. Availability and selection work on the same first-letter texts: availableLabels collects
 * the labels they offer, labelState combines that set with the selection, and matchesSelection
 * decides whether an item stays visible. The two sides must agree, or a label could be offered
 * that finds nothing. Folder groups and the label layout have their own rules and case tables.
 */
#include "mainwindow/covers/AlphabetModel.h"
#include "mainwindow/covers/ToolbarItems.h"
#include "support/heap/HeapBlocks.h"

#include <gtest/gtest.h>

namespace cv
{
namespace
{

using namespace AlphabetModel;

// Decodes the literals as UTF-8, so non-ASCII labels can be written directly in a case.
QSet<QString> set(std::initializer_list<const char*> texts)
{
    QSet<QString> result;
    for (const char* text : texts)
        result.insert(QString::fromUtf8(text));
    return result;
}

TEST(AlphabetModel, LabelsInBarOrder)
{
    // 28 is "All", "#" and the 26 letters. Apart from the 0 of "All" the tags are character codes,
    // which is why other tests can pass 'M' as a selection.
    ASSERT_EQ(labels().size(), 28);
    EXPECT_EQ(labels().at(0).text, QStringLiteral("All"));
    EXPECT_EQ(labels().at(0).tag, 0);
    EXPECT_EQ(labels().at(1).text, QStringLiteral("#"));
    EXPECT_EQ(labels().at(1).tag, 35);
    EXPECT_EQ(labels().at(2).text, QStringLiteral("A"));
    EXPECT_EQ(labels().at(2).tag, 65);
    EXPECT_EQ(labels().at(27).text, QStringLiteral("Z"));
    EXPECT_EQ(labels().at(27).tag, 90);
}

TEST(AlphabetModel, AvailableLabelsFromFirstLetters)
{
    struct Case {
        QStringList firstLetters;
        QSet<QString> available;
    };
    // Each text is split at semicolons, then its parts are trimmed and put in upper case. " s ; 1"
    // gives "S" and "#", and "x;;" gives only "X" because empty parts count for nothing. Digits
    // and accented letters go to "#". "All" is not part of the result.
    const Case cases[] = {
        {{}, {}},
        {{QString(), QString()}, {}}, // no first-letter field chosen
        {{QStringLiteral("b;2")}, set({"B", "#"})},
        {{QStringLiteral("1;S")}, set({"#", "S"})},
        {{QString::fromUtf8("É")}, set({"#"})},
        {{QStringLiteral(" s ; 1"), QStringLiteral("S")}, set({"S", "#"})},
        {{QStringLiteral("x;;"), QStringLiteral("Q")}, set({"X", "Q"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstLetters.join(QLatin1Char('|')).toStdString());
        EXPECT_EQ(availableLabels(c.firstLetters), c.available);
    }
}

// The bar reads one text per item of the shown folder: a collection of a hundred thousand items
// costs no heap block per item, whether its texts are one letter, lower case or lists.
TEST(AlphabetModel, AvailableLabelsMakeNoHeapBlockPerItem)
{
    // The five texts repeat through the list. QString shares its data, and the list is filled
    // before counting starts, so building it does not affect the result.
    constexpr int kItems = 3000;
    const QString shared[] = {u"S"_qs, u"b"_qs, u"7"_qs, u"A;C"_qs, QString()};
    QStringList texts;
    for (int i = 0; i < kItems; ++i)
        texts.append(shared[i % 5]);
    // The count covers this thread only and is empty where the build does not track blocks; the
    // test is then skipped.
    const auto before = cv::test::heapBlocksMadeByThisThread();
    if (!before)
        GTEST_SKIP() << "the heap's blocks are not counted in this build";
    const QSet<QString> available = availableLabels(texts);
    // Read before the comparison below, because building the expected set allocates as well.
    const std::size_t blocks =
        *cv::test::heapBlocksMadeByThisThread() - *before;
    EXPECT_EQ(available, set({"S", "B", "#", "A", "C"}));
    // The limit is 300 blocks for 3000 items. Each kind of text occurs 600 times, so a block per
    // item for even one kind would exceed it.
    EXPECT_LT(blocks, std::size_t(kItems / 10));
}

TEST(AlphabetModel, WithoutAFieldOnlyAllReacts)
{
    const QSet<QString> available = availableLabels({QString(), QString()});
    for (const Label& label : labels()) {
        SCOPED_TRACE(label.text.toStdString());
        // "All" counts as selected although the set of available labels never names it; every
        // other label needs an entry there.
        const LabelState expected =
            label.tag == kAll ? LabelState::Selected : LabelState::Unavailable;
        EXPECT_EQ(labelState(label, available, kAll), expected);
    }
}

TEST(AlphabetModel, LabelStates)
{
    const QSet<QString> available = set({"M", "#"});
    const auto state = [&](int index, int selection) {
        return labelState(labels().at(index), available, selection);
    };
    // Letters start at index 2, after "All" and "#", so M is at 2 + 12 = 14 and Q at 2 + 16 = 18.
    const int m = 2 + ('M' - 'A');
    const int q = 2 + ('Q' - 'A');
    // With a letter chosen, "All" stays available without an entry in the set, so the user can get
    // back.
    EXPECT_EQ(state(0, 'M'), LabelState::Available);
    EXPECT_EQ(state(1, 'M'), LabelState::Available);
    EXPECT_EQ(state(m, 'M'), LabelState::Selected);
    EXPECT_EQ(state(q, 'M'), LabelState::Unavailable);
    EXPECT_EQ(state(m, kAll), LabelState::Available);
}

TEST(AlphabetModel, SelectionKeepsMatchingItems)
{
    struct Case {
        int selection;
        const char* firstLetters;
        bool kept;
    };
    // One matching part is enough: "S;2" is kept under "#" for its 2, whereas "S;B" has no part
    // that belongs there. "É" is found under "#" and not under E, just as it is offered. A text
    // without letters is kept only under "All".
    const Case cases[] = {
        {kAll, "", true},
        {kAll, "S", true},
        {kOther, "1", true},
        // Offered under "#" by the painting, so "#" must find it as well as "S".
        {kOther, "1;S", true},
        {'S', "1;S", true},
        {kOther, "S;2", true},
        {kOther, "S;B", false},
        {kOther, "É", true},
        {'E', "É", false},
        {'B', "b", true},
        {'B', "B", true},
        {'B', "b;2", true},
        {kOther, "", false},
        {'A', "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, char(c.selection)) + " / " + c.firstLetters);
        EXPECT_EQ(matchesSelection(c.selection, QString::fromUtf8(c.firstLetters)), c.kept);
    }
}

TEST(AlphabetModel, FolderGroups)
{
    struct Case {
        const char* title;
        const char* sortName;
        bool kept;
    };
    // An empty title keeps every folder. "#" and "0-9" both keep a name that starts with a digit,
    // the quote title keeps one that starts with neither digit nor letter, and letters ignore
    // case. An empty sort name does not belong to "#".
    const Case cases[] = {
        {"", "anything", true},     {"#", "2000 AD", true},   {"#", "Batman", false},
        {"\"", "(Untitled)", true}, {"\"", "2000 AD", false}, {"\"", "Batman", false},
        {"0-9", "2000 AD", true},   {"0-9", "Batman", false}, {"b", "Batman", true},
        {"B", "batman", true},      {"B", "Robin", false},    {"#", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " / " + c.sortName);
        EXPECT_EQ(folderMatchesGroup(QString::fromUtf8(c.title), QString::fromUtf8(c.sortName)),
                  c.kept);
    }
}

TEST(AlphabetModel, LayoutShareTheBarWidth)
{
    struct Case {
        double width;
        int allWidth;
        int otherX;
        int letterWidth;
        int firstLetterX;
        int step;
    };
    // Each position follows from the one before plus a gap of 2. At width 1200 "All" runs from 5
    // for 44, so "#" starts at 51; with its width of 39 the letters start at 92 and repeat every
    // 41.
    const Case cases[] = {
        {700, 30, 37, 21, 60, 23},
        {500, 30, 37, 18, 57, 20},
        {1200, 44, 51, 39, 92, 41}, // wide bars give "All" and the letters more room
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const QList<LabelFrame> frames = layout(c.width);
        ASSERT_EQ(frames.size(), 28);
        EXPECT_EQ(frames.at(0).x, 5);
        EXPECT_EQ(frames.at(0).width, c.allWidth);
        EXPECT_EQ(frames.at(1).x, c.otherX);
        EXPECT_EQ(frames.at(1).width, c.letterWidth);
        for (int i = 2; i < 28; ++i) {
            EXPECT_EQ(frames.at(i).x, c.firstLetterX + (i - 2) * c.step);
            EXPECT_EQ(frames.at(i).width, c.letterWidth);
        }
    }
    // Z is the 26th letter, so at this width it starts at 57 + 25 * 20 = 557. The layout does not
    // shrink the letters further to make it fit.
    EXPECT_GT(layout(500).at(27).x, 500) << "on a narrow bar the last letters fall outside";
}

TEST(ToolbarItems, PaletteListsTheTwentyInOrder)
{
    const QStringList expected{
        "addAutomatically", "addManually",     "removeItem", "editItem",      "editMultiple",
        "viewFolders",      "editList",        "TAVSkarp",   "quickSearch",   "sortFieldEditor",
        "nimboraSync",      "cloudSyncStatus", "myTAVCloud", "flexibleSpace", "separator",
        "customizeToolbar", "loanManager",     "loanItem",   "returnItem",    "toolbarPrintItem",
    };
    QStringList actual;
    for (const QLatin1String identifier : ToolbarItems::allowedIdentifiers())
        actual.append(identifier);
    // Comparing whole lists catches a missing, doubled or moved identifier alike.
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(ToolbarItems::EditMultipleItem::tag, 999);
    EXPECT_EQ(ToolbarItems::EditMultipleItem::label, QLatin1String("Edit Multiple"));
}

} // namespace
} // namespace cv
