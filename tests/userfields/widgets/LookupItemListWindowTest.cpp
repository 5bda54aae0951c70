// The pick-list manager's window through its real widgets, offscreen.

#include "userfields/PickListFixture.h"

#include "userfields/widgets/LookupItemList.h"
#include "userfields/widgets/PickListPanel.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace cv::test
{
namespace
{

using namespace Qt::StringLiterals;
using LookupItemListWindow = PickListFixture;

// The click goes to the viewport, since that is where an item view takes its mouse input and what
// visualRect measures in. Passing Ctrl adds the row to the selection, while a plain click replaces
// it.
void clickRow(QTableView* table, int row, Qt::KeyboardModifiers modifiers = {})
{
    const QRect cell = table->visualRect(table->model()->index(row, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, modifiers, cell.center());
}

// The count under the table is of the values it shows: it follows a search as it is typed,
// stays with it through a panel edit, and is the whole list again once the search is cleared.
TEST_F(LookupItemListWindow, TheCountFollowsTheSearchThroughAnEdit)
{
    // Two of the three names contain "man" when case is ignored, Snowman and MANGA, so the search
    // below leaves two rows.
    for (const QString& name : {u"Snowman"_s, u"MANGA"_s, u"Alpha"_s})
        value(u"Genre"_s, name);
    // Saved first, so the manager opens on a store without pending changes.
    ASSERT_TRUE(context().save());
    auto& controller = openManager(u"Genre"_s);
    userfields::LookupItemList window(controller, nullptr);
    window.show();
    // Lets the shown window lay itself out, so that row positions are right when a click is aimed
    // at them.
    QApplication::processEvents();
    QTableView* table = window.mainTableView();

    QTest::keyClicks(window.searchField(), u"man"_s);
    // The search waits on the fixture's scheduler; moving it by 100 ms releases the filter without
    // real waiting.
    harness.scheduler.advance(std::chrono::milliseconds(100));
    ASSERT_EQ(table->model()->rowCount(), 2);
    EXPECT_EQ(window.totalItemTextField()->text(), u"2 items"_s);

    clickRow(table, 0);
    QTest::mouseClick(window.editButton(), Qt::LeftButton);
    ASSERT_NE(window.panel(), nullptr);
    // OK without a change still ends an edit, after which the count must be that of the two rows
    // found and not of all three.
    QTest::mouseClick(window.panel()->okButton(), Qt::LeftButton);
    EXPECT_EQ(window.totalItemTextField()->text(), u"2 items"_s);

    window.searchField()->clear();
    // Clearing the field is a search change like any other and waits for the same delay.
    harness.scheduler.advance(std::chrono::milliseconds(100));
    EXPECT_EQ(table->model()->rowCount(), 3);
    EXPECT_EQ(window.totalItemTextField()->text(), u"3 items"_s);
}

TEST_F(LookupItemListWindow, ListsSearchPanelsAndMergeWorkThroughTheWidgets)
{
    for (const QString& name : {u"Snowman"_s, u"MANGA"_s, u"Alpha"_s})
        value(u"Genre"_s, name);
    // A second list with one value, so switching between the lists shows in the row count: 3, then
    // 1, then 3.
    value(u"Publisher"_s, u"Press"_s);
    ASSERT_TRUE(context().save());
    auto& controller = openManager(u"Genre"_s);
    userfields::LookupItemList window(controller, nullptr);
    window.show();
    QApplication::processEvents();

    QTableView* table = window.mainTableView();
    EXPECT_EQ(table->model()->rowCount(), 3);
    EXPECT_EQ(window.totalItemTextField()->text(), u"3 items"_s);
    EXPECT_EQ(window.titleTextField()->text(), u"List: Genre"_s);
    // Nothing is selected yet, so there is nothing to edit.
    EXPECT_FALSE(window.editButton()->isEnabled());

    // Another list from the table of lists.
    QListWidget* others = window.otherFieldsTable();
    const auto publisher = others->findItems(u"Publisher"_s, Qt::MatchExactly);
    // Stops here if the list is missing, because front() below needs an entry.
    ASSERT_EQ(publisher.size(), 1);
    QTest::mouseClick(others->viewport(), Qt::LeftButton, {},
                      others->visualItemRect(publisher.front()).center());
    EXPECT_EQ(table->model()->rowCount(), 1);
    const auto genre = others->findItems(u"Genre"_s, Qt::MatchExactly);
    QTest::mouseClick(others->viewport(), Qt::LeftButton, {},
                      others->visualItemRect(genre.front()).center());
    EXPECT_EQ(table->model()->rowCount(), 3);

    // The search waits for the clock.
    QTest::keyClicks(window.searchField(), u"man"_s);
    EXPECT_EQ(table->model()->rowCount(), 3);
    harness.scheduler.advance(std::chrono::milliseconds(100));
    EXPECT_EQ(table->model()->rowCount(), 2);
    // The filter is lifted before the next step, so row 0 is Alpha again and not one of the two
    // matches.
    window.searchField()->clear();
    harness.scheduler.advance(std::chrono::milliseconds(100));

    // Edit the first row in its panel.
    clickRow(table, 0);
    EXPECT_TRUE(window.editButton()->isEnabled());
    QTest::mouseClick(window.editButton(), Qt::LeftButton);
    userfields::PickListPanel* panel = window.panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->objectName(), u"lookupPanel"_s);
    QLineEdit* name = panel->field(u"DisplayName"_s);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), u"Alpha"_s);
    // Selecting the old text makes the typing replace it; otherwise the keys would be added to
    // "Alpha".
    name->selectAll();
    QTest::keyClicks(name, u"Aardvark"_s);
    QTest::mouseClick(panel->okButton(), Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    // Column 2 shows the name. Aardvark still sorts before MANGA and Snowman, so the edited value
    // stays in row 0.
    EXPECT_EQ(table->model()->index(0, 2).data().toString(), u"Aardvark"_s);
    // The panel's OK saves the context itself, without waiting for the window to be closed.
    EXPECT_FALSE(context().hasChanges());

    // Two rows offer the merge menus.
    clickRow(table, 0);
    // Ctrl keeps the first row selected, as merging needs more than one.
    clickRow(table, 1, Qt::ControlModifier);
    EXPECT_TRUE(window.mergeButton()->isEnabled());
    // Two selected rows give two entries in the menu.
    EXPECT_EQ(window.mergeButton()->menu()->actions().size(), 2);
    // The answer is laid out beforehand, because the question is asked and answered while the
    // action is being triggered.
    alerts.answers = {0};
    window.mergeButton()->menu()->actions().at(1)->trigger();
    EXPECT_EQ(table->model()->rowCount(), 2);
    // Counted in the store as well, so the merged value is really gone and not just missing from
    // the table.
    EXPECT_EQ(countOf(u"Genre"_s), 2);

    QTest::mouseClick(window.okButton(), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    // Read after the window's OK, so the one save covers the panel edit and the merge as well:
    // neither saved the document on its own.
    EXPECT_EQ(documentSaves, 1);
}

TEST_F(LookupItemListWindow, TheSeriesPanelShowsTheBackdropWell)
{
    value(u"Series"_s, u"Night Watch"_s);
    ASSERT_TRUE(context().save());
    auto& controller = openManager(u"Series"_s);
    userfields::LookupItemList window(controller, nullptr);
    window.show();
    clickRow(window.mainTableView(), 0);
    QTest::mouseClick(window.editButton(), Qt::LeftButton);
    userfields::PickListPanel* panel = window.panel();
    ASSERT_NE(panel, nullptr);
    // A series opens a panel of its own, where the genre's was lookupPanel.
    EXPECT_EQ(panel->objectName(), u"comicSeriesPanel"_s);
    ASSERT_NE(panel->backdropWell(), nullptr);
    // The new series has no picture, so the well shows its message.
    EXPECT_EQ(panel->backdropMessage()->text(), u"No image"_s);
    // Fails only when both are true at once; with an existing value being edited, either part
    // alone is allowed.
    EXPECT_FALSE(panel->nextButton()->isEnabled() && controller.isAdding());
    QApplication::processEvents();
    // When the variable is set, its value is the start of the path for two pictures, ending in
    // -window.png and -panel.png. Unset or empty, nothing is written.
    if (!qEnvironmentVariableIsEmpty("CV_PICKLISTS_SHOT")) {
        window.grab().save(qEnvironmentVariable("CV_PICKLISTS_SHOT") + u"-window.png"_s);
        panel->grab().save(qEnvironmentVariable("CV_PICKLISTS_SHOT") + u"-panel.png"_s);
    }
    QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    // The panel is closed first, and the window is then ended without OK.
    window.reject();
}

} // namespace
} // namespace cv::test
