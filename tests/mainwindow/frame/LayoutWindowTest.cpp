/*
 * Drives a real CBLayoutWindowController through its layouts and checks pane placement, divider
 * fractions and what gets stored. The window is built on the fixture's defaults and LayoutSizes,
 * which outlive it, so a test can look at what the window wrote or open another one on the same
 * state. Splitter sizes follow the event loop, so the tests process events between changing a
 * layout or divider and measuring it. The loading panel is checked by itself at the end.
 */
#include "document/UserDefaults.h"
#include "mainwindow/frame/LayoutSizes.h"
#include "mainwindow/frame/LoadingText.h"
#include "mainwindow/frame/MainWindowKeys.h"
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/frame/LoadingPanel.h"

#include <QApplication>
#include <QSplitter>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace cv::mainwindow
{
namespace
{

const QString kLayoutKey = QString::fromLatin1(MainWindowKeys::kWindowLayout);
const QString kSizesKey = QString::fromLatin1(MainWindowKeys::kLayoutSizes);

// Share of the first pane in the two panes' summed sizes, the handle left out: 300 and 700 give
// 0.3. The splitter must have been laid out, or the sum is zero.
double fraction(const QSplitter* splitter)
{
    const QList<int> sizes = splitter->sizes();
    return double(sizes[0]) / double(sizes[0] + sizes[1]);
}

void setFraction(QSplitter* splitter, double value)
{
    const QList<int> sizes = splitter->sizes();
    const int total = sizes[0] + sizes[1];
    splitter->setSizes({int(value * total), total - int(value * total)});
}

class LayoutWindowTest : public ::testing::Test
{
protected:
    void SetUp() override { makeWindow(); }

    void makeWindow()
    {
        // The new window is built before the assignment destroys an old one. A test that needs the
        // old one gone first must reset the pointer itself.
        window = std::make_unique<CBLayoutWindowController>(defaults, sizes);
        window->resize(1000, 700);
        window->show();
        QApplication::processEvents();
    }

    // Lays the window out again, as a turn of the event loop would.
    void settle() { QApplication::processEvents(); }

    // Declared before the window, so they are destroyed after it.
    document::UserDefaults defaults{QString()};
    LayoutSizes sizes;
    std::unique_ptr<CBLayoutWindowController> window;
};

TEST_F(LayoutWindowTest, EachLayoutPlacesThePanesAsItsTableSays)
{
    QWidget* tree = window->contentTreeView();
    QWidget* items = window->contentItemView();
    QWidget* details = window->contentDetailView();
    QSplitter* inner = window->detailSplitView();
    QSplitter* outer = window->folderSplitView();
    // What one layout should look like, with the parts of each splitter in index order.
    struct Case {
        Qt::Orientation inner;
        Qt::Orientation outer;
        QWidget* innerParts[2];
        QWidget* outerParts[2];
    };
    const Qt::Orientation side = Qt::Horizontal;
    const Qt::Orientation stacked = Qt::Vertical;
    // Indexed by layout number. Layout 0 puts the inner splitter second, beside the tree; the
    // others put it first, holding tree and items. Rows 5 and 6 equal rows 2 and 4, because the
    // two-panel layouts differ by their closed folder pane and not by placement.
    const Case cases[kLayoutCount] = {
        {stacked, side, {items, details}, {tree, inner}},
        {stacked, side, {tree, items}, {inner, details}},
        {side, side, {tree, items}, {inner, details}},
        {stacked, stacked, {tree, items}, {inner, details}},
        {side, stacked, {tree, items}, {inner, details}},
        {side, side, {tree, items}, {inner, details}},
        {side, stacked, {tree, items}, {inner, details}},
    };
    // Every layout is reached from every other one, so no placement depends on the one before.
    for (int from = 0; from < kLayoutCount; ++from) {
        for (int layout = 0; layout < kLayoutCount; ++layout) {
            window->switchToLayout(from, true, true);
            window->switchToLayout(layout, true, true);
            settle();
            const Case& c = cases[layout];
            SCOPED_TRACE(testing::Message() << "from " << from << " to " << layout);
            EXPECT_EQ(inner->orientation(), c.inner);
            EXPECT_EQ(outer->orientation(), c.outer);
            // The part checks below mean something only for two parts, so a wrong count ends the
            // test here.
            ASSERT_EQ(inner->count(), 2);
            ASSERT_EQ(outer->count(), 2);
            EXPECT_EQ(inner->widget(0), c.innerParts[0]);
            EXPECT_EQ(inner->widget(1), c.innerParts[1]);
            EXPECT_EQ(outer->widget(0), c.outerParts[0]);
            EXPECT_EQ(outer->widget(1), c.outerParts[1]);
        }
    }
}

TEST_F(LayoutWindowTest, SwitchingAwayAndBackRestoresTheFractions)
{
    window->setUp(true);
    for (int layout = 0; layout < kLayoutCount; ++layout) {
        SCOPED_TRACE(layout);
        window->switchLayout(layout);
        settle();
        // With the folder pane closed there is no inner divider to place, so the two-panel layouts
        // move just the outer one.
        if (!window->is2Layout())
            setFraction(window->detailSplitView(), 0.3 + 0.05 * layout);
        // Every layout gets its own pair, for example 0.4 and 0.54 for layout 2, so that fractions
        // kept for another layout would show up as wrong.
        setFraction(window->folderSplitView(), 0.6 - 0.03 * layout);
        settle();
        // Measured instead of taken from the values asked for, since a splitter may adjust them to
        // its panes' minimum sizes.
        const double inner = fraction(window->detailSplitView());
        const double outer = fraction(window->folderSplitView());

        // Three steps on, modulo the count, is always another layout: 5 goes to 1. Moving the
        // divider there means the return has to restore the fraction and cannot just find it
        // untouched.
        window->switchLayout((layout + 3) % kLayoutCount);
        settle();
        setFraction(window->folderSplitView(), 0.5);
        window->switchLayout(layout);
        settle();
        EXPECT_NEAR(fraction(window->detailSplitView()), inner, 0.01);
        EXPECT_NEAR(fraction(window->folderSplitView()), outer, 0.01);
    }
    // The fractions reach the settings, for the next window and the next launch.
    const LayoutSizes stored(defaults.dictionaryValue(kSizesKey));
    // Layout 2 was set to 0.3 + 0.05 * 2 = 0.4. It is visited once more from layout 6, but that
    // visit moves only its outer divider.
    EXPECT_NEAR(*stored.fractions(2).inner, 0.4, 0.01);
}

TEST_F(LayoutWindowTest, AClosedFolderPaneNeverOverwritesItsStoredFraction)
{
    window->setUp(true);
    window->switchLayout(1);
    settle();
    setFraction(window->detailSplitView(), 0.35);
    // Stores 0.35 while the pane is still open, which gives the closed pane a value it could
    // overwrite.
    window->saveLayout();

    window->autoShowFolders(false); // no grouping: the pane collapses
    settle();
    EXPECT_EQ(window->detailSplitView()->sizes().constFirst(), 0);
    window->switchLayout(3); // stores layout 1 with the pane closed
    // Read from the fixture's own LayoutSizes, the object the window writes to.
    EXPECT_NEAR(*sizes.fractions(1).inner, 0.35, 0.01);

    window->switchLayout(1);
    window->autoShowFolders(true);
    settle();
    EXPECT_NEAR(fraction(window->detailSplitView()), 0.35, 0.01);
}

TEST_F(LayoutWindowTest, AWindowSetUpBeforeItShowsGivesTheRoomToTheOpenPanes)
{
    for (const bool grouped : {false, true}) {
        CBLayoutWindowController fresh(defaults, sizes);
        fresh.resize(1000, 700);
        // Here setUp() runs before show(), the reverse of the fixture's window, so no splitter has
        // been laid out yet.
        fresh.setUp(grouped);
        fresh.show();
        QApplication::processEvents();
        const QList<int> outer = fresh.folderSplitView()->sizes();
        // The first outer part is the folder tree because the window opens in layout 0; in the
        // other layouts it would be the inner splitter.
        EXPECT_EQ(outer[0] == 0, !grouped) << grouped;
        EXPECT_GT(outer[1], 500) << grouped;
        EXPECT_GT(fresh.contentItemView()->width(), 500) << grouped;
        EXPECT_GT(fresh.contentDetailView()->height(), 100) << grouped;
    }
}

TEST_F(LayoutWindowTest, TheTwoPanelLayoutsKeepTheFolderPaneClosed)
{
    window->setUp(true);
    for (int layout : {5, 6}) {
        window->switchLayout(layout);
        // Asks for the folder pane openly, and layouts 5 and 6 must still keep it shut.
        window->autoShowFolders(true);
        settle();
        EXPECT_EQ(window->detailSplitView()->sizes().constFirst(), 0) << layout;
        // Handle 1 is the divider between the two parts; a QSplitter always hides handle 0.
        EXPECT_FALSE(window->detailSplitView()->handle(1)->isEnabled()) << layout;
    }
    window->switchLayout(2);
    settle();
    EXPECT_GT(window->detailSplitView()->sizes().constFirst(), 0);
    EXPECT_TRUE(window->detailSplitView()->handle(1)->isEnabled());
}

TEST_F(LayoutWindowTest, OnlyTheUsersChoiceStoresTheLayout)
{
    defaults.setValue(kLayoutKey, 3);
    window->setUp(false);
    EXPECT_EQ(window->layout(), 3);
    EXPECT_EQ(window->detailSplitView()->sizes().constFirst(), 0); // no grouping: pane closed
    // Opening in a stored layout writes no sizes; that is left to a later switch.
    EXPECT_TRUE(defaults.value(kSizesKey).isNull());

    // -1 asks for the next layout, so 3 becomes 4, and this time the choice is stored.
    window->switchLayout(-1);
    EXPECT_EQ(window->layout(), 4);
    EXPECT_EQ(defaults.intValue(kLayoutKey), 4);

    // A new window opens in the stored layout.
    window.reset();
    makeWindow();
    window->setUp(false);
    EXPECT_EQ(window->layout(), 4);
}

TEST_F(LayoutWindowTest, TheLoadingPanelSaysWhetherTheDatabaseIsUpdated)
{
    LoadingPanel panel;
    panel.showLoadingPanel(true);
    EXPECT_EQ(panel.loadingText(), loadingPanelText(true));
    EXPECT_TRUE(panel.loadingText().startsWith(QStringLiteral("Updating collection")));
    // Called while the panel is already up: the text changes and the panel stays visible.
    panel.showLoadingPanel(false);
    EXPECT_EQ(panel.loadingText(), QStringLiteral("Loading collection. This could take a few "
                                                  "minutes. Please do not quit the program."));
    EXPECT_TRUE(panel.isVisible());
    panel.hideLoadingPanel();
    EXPECT_FALSE(panel.isVisible());
}

} // namespace
} // namespace cv::mainwindow
