/*
 * Drives in-place editing of a comic table through a real QTableView, from key presses down to the
 * values stored on the comics. The fixture copies each comic's values into a standard item model;
 * the delegate opens editors or asks for a popup, and the commit it was built with receives the
 * target of the edited cell. A commit signals back to the fixture, which copies the comics into
 * the model again. The tests switch the mode on before they expect an editor, and then check the
 * comics themselves, not just the cells.
 */
#include "../drop/ComicStoreFixture.h"
#include "editing/widgets/CBCheckboxTablePopupController.h"
#include "mainwindow/widgets/editing/EditInListDelegate.h"
#include "mainwindow/widgets/editing/EditInListMode.h"
#include "mainwindow/widgets/editing/EditInListPopupRunner.h"
#include "model/entities/CBComic.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;

namespace cv::test
{
namespace
{

using namespace cv::mainwindow;
using model::Value;

// A small list of comics: one row per comic, the columns named by their keys.
class EditInListView : public ComicStore
{
protected:
    EditInListView()
    {
        comics = {addComic(u"Alpha"_s), addComic(u"Beta"_s)};
        model::Object* marvel = value(u"Publisher"_s, u"Marvel"_s);
        for (auto* comic : comics)
            comic->setValueForKey(u"Publisher", Value(static_cast<model::Reflectable*>(marvel)));
        // The outer loop runs over the keys so that the columns come out in this order, whatever
        // the order of the metadata rows: Title is 0, CoverPrice 1, Publisher 2, Genres 3. The
        // sort calls rely on those numbers.
        for (const QString& key : {u"Title"_s, u"CoverPrice"_s, u"Publisher"_s, u"Genres"_s})
            for (const CBTableColumnMetadata& row : comic::tableColumnRows())
                if (row.columnKey == key)
                    columns.push_back(row);
        items.setColumnCount(int(columns.size()));
        for (size_t c = 0; c < columns.size(); ++c)
            items.setHeaderData(int(c), Qt::Horizontal, columns[c].columnHeader);
        refill();
        view.setModel(&items);
        view.setItemDelegate(&delegate);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        view.setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
        view.setSortingEnabled(true);
        // This title order is also the one that leaving the mode is expected to bring back.
        view.sortByColumn(0, Qt::AscendingOrder);
        QObject::connect(&delegate, &EditInListDelegate::committed, [this] { refill(); });
        view.resize(700, 200);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // Writes rows in the order of the comics vector and does not sort, so afterwards Alpha is in
    // row 0 and Beta in row 1 whatever the header indicator says. Rewriting the user role together
    // with the text keeps each row tied to its comic.
    void refill()
    {
        items.setRowCount(int(comics.size()));
        for (int r = 0; r < int(comics.size()); ++r)
            for (int c = 0; c < int(columns.size()); ++c) {
                const QString path = columns[size_t(c)].columnBindingKeyPath;
                items.setData(items.index(r, c),
                              comics[size_t(r)]->valueForKeyPath(path).toString());
                items.setData(items.index(r, c), r, Qt::UserRole);
            }
    }
    // Finds the comic through the user role, not index.row(): sorting moves the items, so row 0
    // may hold comics[1]. The index must be valid, since its column indexes the vector unchecked.
    EditTarget target(const QModelIndex& index) const
    {
        const int row = index.data(Qt::UserRole).toInt();
        return {comics[size_t(row)], columns[size_t(index.column())],
                columns[size_t(index.column())].columnHeader};
    }
    // Calls edit() directly, so the view's edit triggers play no part. The result is null when no
    // editor opened on the cell or when its widget is not a line edit; tests use that to detect a
    // switched-off mode or a popup column.
    QLineEdit* openEditor(const QModelIndex& index)
    {
        view.setCurrentIndex(index);
        view.edit(index);
        return qobject_cast<QLineEdit*>(view.indexWidget(index));
    }
    // Takes a row as currently sorted, not a position in comics. A key outside the chosen columns
    // gives an invalid index.
    QModelIndex cell(int row, const QString& key) const
    {
        for (size_t c = 0; c < columns.size(); ++c)
            if (columns[c].columnKey == key)
                return items.index(row, int(c));
        return {};
    }

    std::vector<model::CBComic*> comics;
    std::vector<CBTableColumnMetadata> columns;
    QStandardItemModel items;
    QTableView view;
    // Declaration order matters from here on: the delegate is built from commit, and the mode from
    // the view and the delegate, so each must already exist.
    EditInListCommit commit{context()};
    EditInListDelegate delegate{commit, [this](const QModelIndex& i) { return target(i); }};
    // The two callbacks save the document and refill the rows.
    EditInListMode mode{view,
                        *view.horizontalHeader(),
                        delegate,
                        {[this] { return saveDocument(nullptr); }, [this] { refill(); }}};
};

TEST_F(EditInListView, TypingThenReturnStoresOnTheEditedRowAndEscapeRestores)
{
    EXPECT_EQ(openEditor(cell(1, u"Title"_s)), nullptr); // mode off
    mode.setOn(true);
    EXPECT_EQ(EditInListMode::buttonTitle(mode.isOn()), u"Editing..."_s);
    view.selectAll();

    QLineEdit* editor = openEditor(cell(1, u"Publisher"_s));
    ASSERT_NE(editor, nullptr);
    // Selects the old text so that the typed name replaces it.
    editor->selectAll();
    QTest::keyClicks(editor, u"Image"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    // Lets work queued by the key press run before the stored values are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(nameOf(comics[1]->valueForKey(u"Publisher")), u"Image"_s);
    EXPECT_EQ(nameOf(comics[0]->valueForKey(u"Publisher")), u"Marvel"_s);
    EXPECT_EQ(cell(1, u"Publisher"_s).data().toString(), u"Image"_s);

    editor = openEditor(cell(0, u"Title"_s));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, u"Changed"_s);
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(comics[0]->valueForKey(u"Title").toString(), u"Alpha"_s);
    EXPECT_EQ(view.indexWidget(cell(0, u"Title"_s)), nullptr);
}

TEST_F(EditInListView, LeavingTheModeStoresTheOpenEditorRestoresTheOrderAndSaves)
{
    mode.setOn(true);
    view.sortByColumn(1, Qt::DescendingOrder);
    QLineEdit* editor = openEditor(cell(0, u"CoverPrice"_s));
    ASSERT_NE(editor, nullptr);
    // Read before the mode is left, because restoring the title order can put another comic in row
    // 0.
    const int row = cell(0, u"CoverPrice"_s).data(Qt::UserRole).toInt();
    editor->selectAll();
    QTest::keyClicks(editor, u"3.25"_s);
    // Zeroed here so that only saves caused by leaving the mode are counted.
    saves = 0;
    // Return was never pressed, so 3.25 can reach the comic only through this call.
    mode.setOn(false);
    EXPECT_DOUBLE_EQ(comics[size_t(row)]->valueForKey(u"CoverPrice").toDouble(), 3.25);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(view.horizontalHeader()->sortIndicatorSection(), 0);
    EXPECT_EQ(view.horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(EditInListMode::buttonTitle(mode.isOn()), u"Edit in List"_s);
}

TEST_F(EditInListView, GenreCellOpensTheCheckboxPopupAtTheCursor)
{
    value(u"Genre"_s, u"Horror"_s);
    value(u"Genre"_s, u"Crime"_s);
    EditInListPopups popups(context(), [](const QString&) { return std::nullopt; });
    EditInListPopupRunner runner(popups, view);
    QObject::connect(&delegate, &EditInListDelegate::popupRequested,
                     [&](const QModelIndex& index, GateAnswer kind) {
                         runner.openAtCursor(target(index), kind);
                     });
    mode.setOn(true);
    // Null is the expected result: the delegate emits popupRequested, and the slot above has
    // opened the popup by the time edit() returns.
    EXPECT_EQ(openEditor(cell(1, u"Genres"_s)), nullptr);
    ASSERT_TRUE(runner.isPopupOpen());
    auto* popup = qobject_cast<CBCheckboxTablePopupController*>(runner.currentPopup());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->windowTitle(), u"Genre"_s);
    EXPECT_EQ(popup->list()->count(), popup->dataSource().size());
    EXPECT_TRUE(popup->dataSource().contains(u"Horror"_s));

    // Escape in the list cancels: nothing changes.
    popup->setDataSource({{u"Crime"_s, true}, {u"Horror"_s, false}});
    // Crime is ticked at this point, so an empty genre list afterwards shows that cancelling
    // dropped the tick.
    runner.cancelCurrentEditingPopup();
    QCoreApplication::processEvents();
    EXPECT_FALSE(runner.isPopupOpen());
    EXPECT_TRUE(comics[1]->valueForKey(u"Genres").toObjects().isEmpty());

    EXPECT_EQ(openEditor(cell(1, u"Genres"_s)), nullptr);
    // Fetched again because the earlier pointer belongs to the popup that was cancelled.
    popup = qobject_cast<CBCheckboxTablePopupController*>(runner.currentPopup());
    ASSERT_NE(popup, nullptr);
    popup->setDataSource({{u"Crime"_s, true}, {u"Horror"_s, false}});
    // Only ticked entries are stored: Crime true and Horror false leave Beta with Crime alone.
    runner.commitCurrentEditingPopup();
    QCoreApplication::processEvents();
    EXPECT_EQ(namesOf(comics[1]->valueForKey(u"Genres")), QStringList{u"Crime"_s});
    EXPECT_TRUE(comics[0]->valueForKey(u"Genres").toObjects().isEmpty());
}

// What a user sees in edit mode with a genre cell's popup open: run under a real display with
// CV_SCREENSHOT_DIR set.
TEST_F(EditInListView, Screenshot)
{
    const QString folder = qEnvironmentVariable("CV_SCREENSHOT_DIR");
    // An unset and an empty variable both skip the test, as does any platform other than xcb.
    if (folder.isEmpty() || QGuiApplication::platformName() != u"xcb")
        GTEST_SKIP() << "CV_SCREENSHOT_DIR not set or no real display";
    for (const QString& name : {u"Horror"_s, u"Crime"_s, u"Western"_s})
        value(u"Genre"_s, name);
    comics[1]->perform(u"addGenresObject:",
                       {Value(static_cast<model::Reflectable*>(value(u"Genre"_s, u"Crime"_s)))});
    // The genre was added directly on the comic, so no committed signal has refreshed the cells.
    refill();
    EditInListPopups popups(context(), [](const QString&) { return std::nullopt; });
    EditInListPopupRunner runner(popups, view);
    view.setWindowTitle(u"Comics - Editing..."_s);
    view.move(60, 60);
    view.resize(760, 260);
    view.horizontalHeader()->setStretchLastSection(true);
    mode.setOn(true);
    QTest::qWait(200);
    const QModelIndex genres = cell(1, u"Genres"_s);
    view.setCurrentIndex(genres);
    // visualRect() is in viewport coordinates, so the viewport must do the mapping; the view
    // itself would be off by its headers.
    const QPoint mouse = view.viewport()->mapToGlobal(view.visualRect(genres).center());
    ASSERT_TRUE(runner.openCheckboxTable(target(genres), mouse));
    // The hold time counts as 0 when unset or not a number: the wait is then 400 ms, and 1400 ms
    // with a value of 1000.
    QTest::qWait(400 + qEnvironmentVariableIntValue("CV_SCREENSHOT_HOLD_MS"));
    // Grabs the whole screen, so that a popup in a window of its own is in the picture too. The
    // folder must already exist, as save() does not create it.
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder + u"/edit-in-list-popup.png"_s);
    runner.cancelCurrentEditingPopup();
}

} // namespace
} // namespace cv::test
