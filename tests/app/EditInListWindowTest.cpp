// Editing in the document window's item list, as the application binds it on the example
// database: the "Edit in List" button, the cell editors and popups, and what is saved.

#include "DocumentWindowFixture.h"
#include "app/commands/WindowCommands.h"
#include "app/exampledb/ExampleDatabaseWriter.h"
#include "app/session/DocumentSession.h"
#include "app/session/DocumentWindows.h"
#include "app/session/SessionPreferenceStore.h"
#include "app/window/DocumentWindowParts.h"
#include "app/window/WindowDetails.h"
#include "document/BundleInfo.h"
#include "document/CBComicDocument.h"
#include "document/PreferenceStores.h"
#include "editing/widgets/CBCheckboxTablePopupController.h"
#include "editing/widgets/CBComicEditSheet.h"
#include "folders/widgets/DetailsPane.h"
#include "folders/widgets/DetailsView.h"
#include "folders/widgets/TextBrowserDetailsView.h"
#include "mainwindow/frame/LayoutSizes.h"
#include "mainwindow/list/ItemListController.h"
#include "mainwindow/list/ListColumns.h"
#include "mainwindow/menus/MenuActionNames.h"
#include "mainwindow/widgets/editing/EditInListController.h"
#include "mainwindow/widgets/editing/EditInListDelegate.h"
#include "mainwindow/widgets/editing/EditInListPopupRunner.h"
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/list/DocumentLists.h"
#include "mainwindow/widgets/list/ItemListView.h"
#include "mainwindow/widgets/menus/ActionRegistry.h"
#include "model/core/NotificationCenter.h"
#include "model/entities/CBComic.h"
#include "model/store/Context.h"
#include "registry/CBComicApplicationDelegate.h"
#include "support/ui/RecordingUrlOpener.h"
#include "support/ui/ScriptedAlerts.h"

#include <QAction>
#include <QCursor>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;
using mainwindow::EditInListDelegate;

// Reads the display name of each object in a to-many value. The result is sorted, so two snapshots
// taken at different moments compare equal whenever they hold the same names, whatever order the
// relation returns them in.
QStringList namesOf(const model::Value& value)
{
    QStringList names;
    for (model::Reflectable* object : value.toObjects())
        names.push_back(object->valueForKey(u"DisplayName").toString());
    names.sort();
    return names;
}

// The example database open in its window, with the window's parts bound as the application
// binds them.
class EditInListWindowTest : public DocumentWindowFixture
{
protected:
    EditInListWindowTest()
    {
        // The package has to be written before it can be opened. The short wait then runs the
        // event loop, so that work queued while opening is done before a test reads rows or sends
        // input.
        writeExample();
        openPackage(2);
        QTest::qWait(20);
    }

    // These accessors go through the window's parts on each call and keep nothing, so a test can
    // use them again after reopen() without holding on to an object of the closed window.
    mainwindow::ItemListView& view() const { return *lists().listView(); }
    mainwindow::EditInListController& editing() const { return parts.commands->editInList(); }
    QAction* toggle() const
    {
        return parts.commands->registry().find(
            QLatin1String(mainwindow::MenuActionNames::kToggleEditModeButton));
    }

    // Finds the column by its key, so the tests don't depend on column positions. The column has
    // to be in the list already: columnOfKey() is negative for a key without one.
    QModelIndex cell(int row, const QString& key) const
    {
        return listModel().index(row, listModel().columnOfKey(key));
    }
    // Gives the comic that is at this row now, or null if the row's object is of another type.
    // Sorting or reloading can move a comic, so tests that do either keep the pointer and ask
    // rowOf() again.
    model::CBComic* comicAt(int row) const
    {
        return dynamic_cast<model::CBComic*>(listModel().objectAt(row));
    }
    // The comic of a title; null when the store holds none.
    model::CBComic* comicTitled(const QString& title) const
    {
        // Searches the store and not the list, so what the list shows or selects doesn't matter.
        // If several comics share the title, the first one fetched is returned.
        for (model::Reflectable* object : session.context()->fetch({u"Comic"_s}).objects)
            if (auto* comic = dynamic_cast<model::CBComic*>(object);
                comic && comic->Title() == title)
                return comic;
        return nullptr;
    }
    void doubleClick(const QModelIndex& index)
    {
        // The mouse events are sent to a point in the viewport, so the cell has to be scrolled
        // into view before its rectangle is taken.
        view().scrollTo(index);
        // The double click's first press lands on the cell it then reports.
        QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, view().visualRect(index).center());
        QTest::mouseDClick(view().viewport(), Qt::LeftButton, {},
                           view().visualRect(index).center());
    }
    // F2 on the cell, which leaves the selection as it is.
    QLineEdit* openEditor(const QModelIndex& index)
    {
        // The edit key acts on the view's current index, not on its selection. NoUpdate moves the
        // current index alone, which lets a test edit one row while others stay selected. The
        // result is null if the key opened no line edit.
        view().setFocus();
        view().selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        QTest::keyClick(&view(), Qt::Key_F2);
        return editorAt(index);
    }
    // Null both when the cell has no widget and when its widget is not a line edit, so a null
    // result alone doesn't show that the cell is free of editors.
    QLineEdit* editorAt(const QModelIndex& index) const
    {
        return qobject_cast<QLineEdit*>(view().indexWidget(index));
    }
    void selectRows(std::initializer_list<int> rows)
    {
        // Rows are added one by one after clearing, so the order of the arguments is the order of
        // selection: {1, 0} selects both and leaves row 0 as the last one. The current index is
        // not moved.
        view().clearSelection();
        for (int row : rows)
            view().selectionModel()->select(
                listModel().index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    void addGenreColumn()
    {
        // setColumns() takes the whole set, so the present columns are copied and the new one
        // appended. The key is "Genres" but the heading is "Genre", and the heading is what the
        // popup later shows as its window title.
        std::vector<mainwindow::ListColumn> columns = listModel().columns();
        columns.push_back(mainwindow::ListColumns::column(
            registry.tableColumnMetadataForKey(u"Genres"_s), u"Genre"_s, 120, false));
        listModel().setColumns(std::move(columns));
    }
};

TEST_F(EditInListWindowTest, TheButtonSwapsTheEditableColumnsDelegatesAndBack)
{
    auto* button = window()->statusBar()->findChild<QToolButton*>(u"editInListButton"_s);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(toggle(), nullptr);
    // The button takes its text and checked state from its default action. Clicking the button and
    // triggering the action therefore take the same path, and the test switches on by one and off
    // by the other.
    EXPECT_EQ(button->defaultAction(), toggle());
    EXPECT_EQ(button->text(), u"Edit in List"_s);

    // Which of the default columns the user edits in the list.
    const struct {
        const char16_t* key;
        bool edited;
    } cases[] = {{u"Series", true},
                 {u"Issue", false},
                 {u"Title", true},
                 {u"Publisher", true},
                 {u"Rating", false}};
    // A column with no delegate and a column with a delegate of another class both count as not
    // edited, so Rating may have its own delegate and still give false.
    const auto editDelegateAt = [this](const QString& key) {
        return qobject_cast<EditInListDelegate*>(
                   view().itemDelegateForColumn(listModel().columnOfKey(key))) != nullptr;
    };
    // The state before the mode starts. Without it, delegates that were installed all the time
    // would pass the checks that follow.
    for (const auto& c : cases)
        EXPECT_FALSE(editDelegateAt(QString::fromUtf16(c.key)));
    EXPECT_EQ(view().editTriggers(), QAbstractItemView::NoEditTriggers);

    button->click();
    EXPECT_TRUE(editing().isOn());
    EXPECT_EQ(button->text(), u"Editing..."_s);
    EXPECT_TRUE(toggle()->isChecked());
    for (const auto& c : cases)
        EXPECT_EQ(editDelegateAt(QString::fromUtf16(c.key)), c.edited)
            << QString::fromUtf16(c.key).toStdString();
    EXPECT_NE(view().editTriggers(), QAbstractItemView::NoEditTriggers);
    // A double click opens an editor in the edited columns only (the rating takes clicks).
    selectRows({0});
    for (const auto& c : cases) {
        const QModelIndex index = cell(0, QString::fromUtf16(c.key));
        doubleClick(index);
        EXPECT_EQ(view().indexWidget(index) != nullptr, c.edited)
            << QString::fromUtf16(c.key).toStdString();
        // Closes the editor without storing, so the next column starts with no editor open and the
        // comic's values stay as they were.
        if (QLineEdit* editor = editorAt(index))
            QTest::keyClick(editor, Qt::Key_Escape);
    }
    // A rebuild of the list's columns keeps the mode's delegates.
    listModel().setColumns(listModel().columns());
    // Setting the same columns again changes nothing except that the list rebuilds them, so a
    // missing delegate here would have been lost in the rebuild.
    EXPECT_TRUE(editDelegateAt(u"Title"_s));

    toggle()->trigger();
    EXPECT_FALSE(editing().isOn());
    EXPECT_EQ(button->text(), u"Edit in List"_s);
    for (const auto& c : cases)
        EXPECT_FALSE(editDelegateAt(QString::fromUtf16(c.key)));
    EXPECT_EQ(view().editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(EditInListWindowTest, ADoubleClickEditsACellOnlyInTheMode)
{
    model::CBComic* comic = comicAt(0);
    ASSERT_NE(comic, nullptr);
    const QString before = comic->Title();
    doubleClick(cell(0, u"Title"_s));
    EXPECT_EQ(editorAt(cell(0, u"Title"_s)), nullptr);
    // Outside the mode the double click opens the edit window, as always.
    ASSERT_NE(parts.commands->editSheet().sheet(), nullptr);
    CBComicEditWindow* edit = parts.commands->editSheet().sheet()->window();
    ASSERT_NE(edit, nullptr);
    // The edit window has to be closed here: further down, a null window() is the proof that a
    // double click in the mode does not open it.
    QTest::mouseClick(edit->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(comic->Title(), before);
    // Row 0 is used again below, so wait until the list is filled before going on.
    ASSERT_TRUE(QTest::qWaitFor([this] { return listModel().rowCount() > 2; }));

    toggle()->trigger();
    selectRows({0});
    doubleClick(cell(0, u"Title"_s));
    QLineEdit* editor = editorAt(cell(0, u"Title"_s));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(parts.commands->editSheet().sheet()->window(), nullptr)
        << "the edit window stays closed";

    // The details pane shows the comic as the list edited it.
    editor->selectAll();
    // The editor's text was selected first, so the typed keys replace the old title instead of
    // being inserted into it.
    QTest::keyClicks(editor, u"Shown In The Details"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    const auto* browser =
        dynamic_cast<TextBrowserDetailsView*>(&parts.details->pane().detailsView());
    ASSERT_NE(browser, nullptr);
    // Polls for up to three seconds, because the pane need not have caught up by the time the
    // Return key has been handled.
    EXPECT_TRUE(QTest::qWaitFor(
        [browser] { return browser->toPlainText().contains(u"Shown In The Details"_s); }, 3000));
}

TEST_F(EditInListWindowTest, ReturnStoresOnTheEditedRowEscapeRestoresLeavingSavesAndSorts)
{
    toggle()->trigger();
    // A copy taken on entering the mode, to compare with the state after leaving it.
    const mainwindow::ItemListController::SortState sortBefore = lists().list().sortState();
    // The last row selected is another than the one edited.
    selectRows({1, 0});
    // The comics are held by pointer from here on, because an edited title or a new sort order can
    // change their rows.
    model::CBComic* first = comicAt(0);
    model::CBComic* second = comicAt(1);
    model::CBComic* third = comicAt(2);
    const QString firstTitle = first->Title();
    const QString thirdTitle = third->Title();

    // Return: the typed title lands on the edited row's comic only.
    QLineEdit* editor = openEditor(cell(1, u"Title"_s));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, u"Typed In The List"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(second->Title(), u"Typed In The List"_s);
    // Row 0 was selected last while row 1 was edited. A store that went to the last selected row,
    // or to the whole selection, would change this title.
    EXPECT_EQ(first->Title(), firstTitle);
    EXPECT_EQ(listModel()
                  .index(listModel().rowOf(second), listModel().columnOfKey(u"Title"_s))
                  .data()
                  .toString(),
              u"Typed In The List"_s);

    // Escape: the cell's text comes back and nothing is stored.
    editor = openEditor(cell(2, u"Title"_s));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, u"Thrown Away"_s);
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(editorAt(cell(2, u"Title"_s)), nullptr);
    EXPECT_EQ(third->Title(), thirdTitle);

    // Leaving with an editor open stores it, gives back the order the mode began with and
    // saves; a header click meanwhile re-sorted the list.
    const int row = listModel().rowOf(third);
    // Uses the row just asked from the model, since the earlier edit may have moved the comic away
    // from row 2.
    editor = openEditor(cell(row, u"Title"_s));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, u"Left Open"_s);
    // Emits the header's signal directly, as a click on the section would, while the editor is
    // still open.
    view().header()->sectionClicked(listModel().columnOfKey(u"Publisher"_s));
    // If the sort column had not changed, finding the old one after leaving the mode would prove
    // nothing.
    ASSERT_NE(lists().list().sortState().header, sortBefore.header);
    // Both selections are sorted before they are compared, since only the set of comics has to
    // match and not the order in which the list reports them.
    model::ObjectList selected = lists().selection().selectedItems();
    std::ranges::sort(selected);
    // Leaves with the editor still open. The typed title has to be stored before the save, or it
    // would be missing from the reopened package below.
    toggle()->trigger();
    EXPECT_EQ(third->Title(), u"Left Open"_s);
    EXPECT_EQ(lists().list().sortState().header, sortBefore.header);
    EXPECT_EQ(lists().list().sortState().ascending, sortBefore.ascending);
    // Checked apart from the list's sort state, because the arrow in the header could still point
    // at Publisher when the rows are already back in the old order.
    EXPECT_EQ(view().header()->sortIndicatorSection(), listModel().columnOfKey(sortBefore.header));
    EXPECT_FALSE(session.context()->hasChanges());
    // The list is reloaded with the same comics selected.
    ASSERT_TRUE(QTest::qWaitFor([this] { return listModel().rowCount() > 2; }));
    // Rows can be back before their selection is, so the event loop runs a little longer before
    // the selection is read.
    QTest::qWait(20);
    model::ObjectList after = lists().selection().selectedItems();
    std::ranges::sort(after);
    EXPECT_EQ(after, selected);

    // Reads everything back from the saved package. The comic pointers taken above belong to the
    // earlier session, so from here on comics are looked up by title only.
    reopen(2);
    EXPECT_NE(comicTitled(u"Typed In The List"_s), nullptr);
    EXPECT_NE(comicTitled(u"Left Open"_s), nullptr);
    EXPECT_NE(comicTitled(firstTitle), nullptr);
    EXPECT_EQ(comicTitled(u"Thrown Away"_s), nullptr);
}

TEST_F(EditInListWindowTest, AGenreCellOpensItsPopupAndTheListsKeysCancelOrCommitIt)
{
    addGenreColumn();
    toggle()->trigger();
    selectRows({0});
    model::CBComic* comic = comicAt(0);
    model::CBComic* other = comicAt(1);
    // Names are copied out before the popups change anything: one list to count the additions on
    // the edited comic, the other to show that its neighbour stays untouched.
    const QStringList genresBefore = namesOf(comic->valueForKey(u"Genres"));
    const QStringList otherBefore = namesOf(other->valueForKey(u"Genres"));
    mainwindow::EditInListPopupRunner& popups = editing().popups();

    // How the open popup ends, and whether the checked genre is stored.
    const struct {
        // Two of the four endings store their genre, which is where the + 2 after the loop comes
        // from: escape and tab add none, return and ok add one each.
        const char* how;
        bool stored;
    } cases[] = {{"escape", false}, {"tab", false}, {"return", true}, {"ok", true}};
    QString added;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        doubleClick(cell(0, u"Genres"_s));
        ASSERT_TRUE(popups.isPopupOpen());
        auto* popup = qobject_cast<CBCheckboxTablePopupController*>(popups.currentPopup());
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->windowTitle(), u"Genre"_s);
        // Picks the first genre not yet checked. One stored by an earlier case is now checked and
        // gets passed over, so "return" and "ok" add two different genres.
        QListWidgetItem* unchecked = nullptr;
        for (int i = 0; i < popup->list()->count() && !unchecked; ++i)
            if (popup->list()->item(i)->checkState() == Qt::Unchecked)
                unchecked = popup->list()->item(i);
        ASSERT_NE(unchecked, nullptr);
        unchecked->setCheckState(Qt::Checked);
        // The name is copied now because the item belongs to the popup's list and must not be read
        // once the popup has closed.
        const QString name = unchecked->text();
        const QString how = QString::fromLatin1(c.how);
        // Only "ok" is pressed inside the popup. The other keys are sent to the list view, so they
        // can end the popup only if the list passes them on to it.
        if (how == u"ok")
            popup->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        else
            QTest::keyClick(&view(), how == u"escape" ? Qt::Key_Escape
                                     : how == u"tab"  ? Qt::Key_Tab
                                                      : Qt::Key_Return);
        // Lets the closing of the popup finish before its state and the stored genres are checked.
        QCoreApplication::processEvents();
        EXPECT_FALSE(popups.isPopupOpen());
        EXPECT_EQ(namesOf(comic->valueForKey(u"Genres")).contains(name), c.stored);
        if (c.stored)
            added = name;
    }
    EXPECT_EQ(namesOf(comic->valueForKey(u"Genres")).size(), genresBefore.size() + 2);
    EXPECT_EQ(namesOf(other->valueForKey(u"Genres")), otherBefore);
    // Holds the genre of the last storing case, so this shows that the cell's text follows the
    // comic after the popup is done.
    EXPECT_TRUE(cell(0, u"Genres"_s).data().toString().contains(added));

    toggle()->trigger();
    EXPECT_FALSE(session.context()->hasChanges());
}

// A number column refuses what the edit window refuses, with the same message: the comic keeps
// its number whether the edit ends with Return or by leaving the mode, and nothing is told when
// the text is a number.
TEST_F(EditInListWindowTest, ANumberColumnRefusesATextThatIsNoNumberAndKeepsTheValue)
{
    // The column is added only if the list doesn't show it already. Its key is "IssueNo", while
    // the comic's value is read under "IssueNumber", and the heading given here is the one the
    // refusal message quotes.
    if (listModel().columnOfKey(u"IssueNo"_s) < 0) {
        std::vector<mainwindow::ListColumn> columns = listModel().columns();
        columns.push_back(mainwindow::ListColumns::column(
            registry.tableColumnMetadataForKey(u"IssueNo"_s), u"Issue No."_s, 80, false));
        listModel().setColumns(std::move(columns));
    }
    toggle()->trigger();
    model::CBComic* comic = comicAt(0);
    ASSERT_NE(comic, nullptr);
    struct Case {
        QString typed;
        bool leaveMode; // the edit ends by leaving the mode, not with Return
        // The number the comic holds after the edit. A refused text leaves the number from the
        // case before.
        qint64 kept;
        bool told;
    };
    // The order matters, as each case starts from the last: "14" stores 14, "abc" and "1.5" leave
    // it at 14, "15 " stores 15 without its trailing space, and the last "abc" leaves 15. The case
    // that leaves the mode has to come last, since the others need the mode on.
    const Case cases[] = {
        {u"14"_s, false, 14, false},  {u"abc"_s, false, 14, true}, {u"1.5"_s, false, 14, true},
        {u"15 "_s, false, 15, false}, {u"abc"_s, true, 15, true},
    };
    for (const Case& c : cases) {
        const qsizetype askedBefore = alerts.asked().size();
        // The answer has to be queued before the edit ends, because the alert is raised while the
        // edit is being ended.
        if (c.told)
            alerts.answerNext(0);
        const int row = listModel().rowOf(comic);
        selectRows({row});
        QLineEdit* editor = openEditor(cell(row, u"IssueNo"_s));
        ASSERT_NE(editor, nullptr) << c.typed.toStdString();
        editor->selectAll();
        QTest::keyClicks(editor, c.typed);
        if (c.leaveMode)
            toggle()->trigger();
        else
            QTest::keyClick(editor, Qt::Key_Return);
        QTest::qWait(20);
        EXPECT_EQ(comic->valueForKey(u"IssueNumber"_s).toInt(), c.kept) << c.typed.toStdString();
        // An exact count, so a refusal told twice fails as well as one not told. It is an
        // assertion because last() below needs an entry to read.
        ASSERT_EQ(alerts.asked().size(), askedBefore + (c.told ? 1 : 0)) << c.typed.toStdString();
        if (c.told) {
            EXPECT_EQ(alerts.asked().last().title, u"Invalid Value"_s);
            EXPECT_EQ(alerts.asked().last().message,
                      u"\u201c%1\u201d is not a number."_s.arg(c.typed.trimmed()));
            EXPECT_EQ(alerts.asked().last().informativeText,
                      u"Issue No. keeps its value. Type a number, or empty the field."_s);
        }
    }
    EXPECT_FALSE(editing().isOn());
    // Leaving the mode saved the number the comic kept.
    const qint64 id = comic->uniqueID();
    // The comic's id was taken before this point, because the comic itself belongs to the session
    // that is being replaced.
    reopen(2);
    // Stays at -1 if no comic with the id is found, so a missing comic can't be mistaken for one
    // with a stored number.
    qint64 stored = -1;
    for (model::Reflectable* object : session.context()->fetch({u"Comic"_s}).objects)
        if (auto* again = dynamic_cast<model::CBComic*>(object); again && again->uniqueID() == id)
            stored = again->valueForKey(u"IssueNumber"_s).toInt();
    EXPECT_EQ(stored, 15);
}

TEST_F(EditInListWindowTest, ClosingTheWindowInTheModeKeepsWhatWasTyped)
{
    toggle()->trigger();
    selectRows({0});
    QLineEdit* editor = openEditor(cell(0, u"Title"_s));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, u"Typed Before Closing"_s);
    // Reopens with the mode still on and the editor still open: neither Return nor the toggle has
    // stored the text, so closing the window has to do it.
    reopen(2);
    EXPECT_NE(comicTitled(u"Typed Before Closing"_s), nullptr);
    // Asks the controller again after reopening: the mode is not carried over to the window that
    // is opened next.
    EXPECT_FALSE(editing().isOn());
}

// The window in edit mode with a genre cell's popup open, as a user sees it: run under a real
// display with CV_SCREENSHOT_DIR set.
TEST_F(EditInListWindowTest, Screenshot)
{
    const QString folder = qEnvironmentVariable("CV_SCREENSHOT_DIR");
    if (folder.isEmpty() || QGuiApplication::platformName() != u"xcb")
        GTEST_SKIP() << "CV_SCREENSHOT_DIR not set or no real display";
    // The whole primary screen is grabbed below, so the window is moved to its corner to lie
    // within the picture.
    window()->move(0, 0);
    addGenreColumn();
    toggle()->trigger();
    selectRows({1});
    const QModelIndex genres = cell(1, u"Genres"_s);
    view().scrollTo(genres);
    QTest::qWait(300);
    // The cell's rectangle is in viewport coordinates and the cursor is placed in screen
    // coordinates, hence the mapping.
    QCursor::setPos(view().viewport()->mapToGlobal(view().visualRect(genres).center()));
    QTest::qWait(100);
    view().edit(genres);
    // On a real display the popup needs time to be shown and painted before the screen is grabbed.
    QTest::qWait(400);
    ASSERT_TRUE(editing().popups().isPopupOpen());
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder +
                                                         u"/edit-in-list-window-popup.png"_s);
    // Ends the popup without storing, so it is not left open when the fixture takes the window
    // down.
    editing().popups().cancelCurrentEditingPopup();
}

} // namespace
} // namespace cv::app
