/*
 * Switches a window between three panes with its toolbar buttons and checks selection, title,
 * visibility and geometry. A button's trigger reaches changeView(), whose base version updates the
 * selected index; PaneWindow then looks that tag up and hands the pane to the window, which
 * resizes around it. prepareItemForBeginEdit() has to come first, since it opens the initial pane
 * and turns animation on.
 */
#include "ui/CBSwitchableWindowController.h"

#include <QAction>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include <map>

namespace cv
{
namespace
{

// Three panes of fixed sizes behind the buttons tagged 1 to 3.
class PaneWindow : public CBSwitchableWindowController
{
public:
    PaneWindow()
    {
        setWindowTitle(QStringLiteral("Add"));
        setMinimumSize(200, 150);
        const struct {
            int tag;
            const char* label;
            QSize size;
        } panes[] = {{1, "Search", {300, 200}}, {2, "Covers", {400, 250}}, {3, "Tiny", {50, 50}}};
        for (const auto& p : panes) {
            addToolbarItem(p.tag, QString::fromLatin1(p.label));
            auto* pane = new QWidget(this);
            pane->resize(p.size);
            pane->hide();
            m_panes[p.tag] = pane;
        }
    }

    // The base call has to come first, because the lookup uses the index it sets. An index without
    // a pane, such as 0, switches nothing.
    void changeView(QAction* item) override
    {
        CBSwitchableWindowController::changeView(item);
        if (const auto it = m_panes.find(selectedToolbarItemIndex()); it != m_panes.end())
            animateViewSwitchWithNewView(it->second);
    }

    // Works because the buttons are added in tag order from 1, so tag 2 is action 1.
    QAction* item(int tag) const { return mainToolbar()->actions().at(tag - 1); }
    QWidget* pane(int tag) const { return m_panes.at(tag); }

private:
    std::map<int, QWidget*> m_panes;
};

TEST(SwitchableWindowTest, OpensOnTheSelectedPaneOrOnNone)
{
    // Index 4 has no button, so it falls back to 0: no pane and the title unchanged.
    const struct {
        int index;
        int expectedIndex;
        const char* title;
    } cases[] = {{1, 1, "Search"}, {2, 2, "Covers"}, {0, 0, "Add"}, {4, 0, "Add"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        PaneWindow window;
        EXPECT_FALSE(window.shouldAnimate());
        window.setSelectedToolbarItemIndex(c.index);
        window.prepareItemForBeginEdit();
        EXPECT_EQ(window.selectedToolbarItemIndex(), c.expectedIndex);
        EXPECT_EQ(window.windowTitle(), QString::fromLatin1(c.title));
        EXPECT_TRUE(window.shouldAnimate());
        if (c.expectedIndex > 0) {
            EXPECT_TRUE(window.item(c.expectedIndex)->isChecked());
            EXPECT_EQ(window.currentView(), window.pane(c.expectedIndex));
        } else {
            EXPECT_EQ(window.currentView(), nullptr);
        }
    }
}

TEST(SwitchableWindowTest, SwitchingKeepsCentreAndTopAndRespectsTheMinimumSize)
{
    PaneWindow window;
    window.prepareItemForBeginEdit();
    window.setGeometry(QRect(QPoint(300, 100), window.size()));
    const QRect start = window.geometry();

    window.item(2)->trigger(); // 100 wider, 50 taller
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Covers"));
    // Half of the 100 extra pixels goes to each side, so x moves 50 to the left while the top edge
    // stays.
    EXPECT_EQ(window.geometry(),
              QRect(start.x() - 50, start.y(), start.width() + 100, start.height() + 50));

    const QRect large = window.geometry();
    window.item(3)->trigger(); // far smaller than the window's minimum
    // The 50 by 50 pane stops at the minimum of 200 by 150; half the lost width is added to x.
    EXPECT_EQ(window.size(), QSize(200, 150));
    EXPECT_EQ(window.x(), large.x() + qRound((large.width() - 200) * 0.5));
    EXPECT_EQ(window.y(), large.y());
    EXPECT_EQ(window.currentView(), window.pane(3));
    EXPECT_FALSE(window.pane(2)->isVisibleTo(&window));

    // On screen the pane gets exactly its own size.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.item(2)->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.pane(2)->size(), QSize(400, 250));
}

} // namespace
} // namespace cv
