/*
 * Exercises the dialogs that edit sort field sets and folder group sets, on a preference store
 * whose values and writes the tests can inspect. The fixture stores one sort set of four fields
 * and makes it current. Tests then put a dialog over a controller, drive it with clicks, keys or
 * drops, and compare the controller, the dialog's result code and the store. A drag is simulated
 * by handing one model's mime data straight to another's drop method. The modal entry points
 * block, so their button press is queued on a timer beforehand.
 */
#include "folders/CBFieldSelection.h"
#include "folders/CBFolderEditController.h"
#include "folders/CBSortFieldWindowController.h"
#include "folders/FolderGroupSetStore.h"
#include "folders/SetEditorHosts.h"
#include "folders/SetPreferenceKeys.h"
#include "folders/widgets/FieldListModel.h"
#include "folders/widgets/FieldSelectionDialog.h"
#include "folders/widgets/FolderEditDialog.h"
#include "folders/widgets/OlderSetEditors.h"
#include "folders/widgets/SetEditorModels.h"
#include "folders/widgets/TableColumnEditorDialog.h"
#include "support/folders/MapPreferenceStore.h"
#include "support/folders/SetsRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace cv;
using namespace cv::folders::test;
using namespace Qt::StringLiterals;

namespace
{

const QString kSortKey = QString(SetPreferenceKeys::kSortFieldSet);
// The value under this key is the UUID of the set in use, not its name.
const QString kCurrentSortKey = QString(SetPreferenceKeys::kCurrentSortFieldSet);

// Builds a sort field set in which every field is ascending except Issue. The odd one out shows
// whether a direction travels with its field when rows move or stays behind with the row.
CBTableColumnSet sortSet(const QString& name, const QStringList& keys)
{
    CBTableColumnSet set = CBTableColumnSet::newColumnSet(CBTableColumnSet::Kind::SortFields);
    set.setColumnSetName(name);
    // The lookups with sortFieldSetForType(1, ...) in the tests depend on this type.
    set.setColumnSetType(1);
    QList<CBTableColumn> columns;
    for (const QString& key : keys)
        columns.append(CBTableColumn::tableColumnWithKey(key, true, key != u"Issue"_s));
    set.setColumns(columns);
    return set;
}

// The texts of a table's field column, top to bottom.
QStringList rowsOf(const QAbstractItemModel& model, int column)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows.append(model.index(row, column).data().toString());
    return rows;
}

// What a drag of `row` out of `model` carries, as the view would start it.
std::unique_ptr<QMimeData> dragOf(const QAbstractItemModel& model, int row)
{
    // Takes column 1 where there is one and column 0 otherwise: 1 % 3 is 1, 1 % 1 is 0. The model
    // needs at least one column. mimeData() leaves ownership with the caller, hence the
    // unique_ptr.
    return std::unique_ptr<QMimeData>(model.mimeData({model.index(row, 1 % model.columnCount())}));
}

// The dialog has to contain a button box; the first one found is asked for the button.
QPushButton* button(QDialog& dialog, QDialogButtonBox::StandardButton which)
{
    return dialog.findChild<QDialogButtonBox*>()->button(which);
}

// Presses a standard button of the modal window that opens next.
void pressInNextModal(QDialogButtonBox::StandardButton which)
{
    // A zero timer fires only when an event loop runs, so this is queued before the blocking call
    // and the modal window's own loop delivers the click that ends it. The button is captured by
    // value because this function has returned by then.
    QTimer::singleShot(0, [which] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        QTest::mouseClick(button(*dialog, which), Qt::LeftButton);
    });
}

// Plays the main list and the folder panel at once and notes their calls in a single list, so that
// the order of calls across both interfaces can be checked.
class RecordingHosts : public MainListIndexing, public FolderPanelHost
{
public:
    void setCurrentIndexNumber(qint64 number) override { calls.append(u"index %1"_s.arg(number)); }
    void sortFieldDidChange() override { calls.append(u"sort"_s); }
    void renumberTopLevelItems(bool) override { calls.append(u"renumber"_s); }
    // Reports success without leaving an entry, so a call to it does not show in the expected
    // lists.
    bool saveContext() override { return true; }
    void saveDocument() override { calls.append(u"save"_s); }
    void changeFolderGrouping(const QString&) override { calls.append(u"group"_s); }
    void updateCustomFoldersMenu() override { calls.append(u"menus"_s); }

    QStringList calls;
};

class SetDialogs : public testing::Test
{
protected:
    SetDialogs()
    {
        const CBTableColumnSet four =
            sortSet(u"Four"_s, {u"Series"_s, u"Issue"_s, u"Title"_s, u"Publisher"_s});
        four.saveSetInDocument(prefs);
        prefs.values.insert(kCurrentSortKey, four.UUID());
        fourUUID = four.UUID();
        // Forgets the writes made during setup, so that a test finding this list empty knows its
        // own actions wrote nothing.
        prefs.writes.clear();
    }

    SetsRegistry registry;
    MapPreferenceStore prefs;
    QString fourUUID;
};

} // namespace

TEST_F(SetDialogs, FieldSelectionDropsMoveFieldsAndOkStoresDirectionsWithThem)
{
    CBFieldSelection selection(CBFieldSelection::SortFieldSets, {}, prefs, &registry);
    FieldSelectionDialog dialog(selection);
    dialog.show();
    FieldListModel& chosen = *dialog.selectedModel();
    FieldListModel& available = *dialog.availableModel();
    ASSERT_EQ(chosen.columnCount(), 3);
    // Title and combo box both name the set whose UUID the fixture stored as current.
    EXPECT_EQ(dialog.windowTitle(), u"Select Sort Fields - Four"_s);
    EXPECT_EQ(dialog.setCombo()->currentText(), u"Four"_s);

    // The last of four dropped above row 1 lands there, with its own direction, and is selected.
    auto drag = dragOf(chosen, 3);
    ASSERT_TRUE(drag);
    ASSERT_TRUE(drag->hasFormat(FieldListModel::kSelectedFieldsMimeType));
    ASSERT_TRUE(chosen.dropMimeData(drag.get(), Qt::MoveAction, 1, 0, {}));
    // Row 3 goes in front of row 1: Series, Issue, Title, Publisher becomes Series, Publisher,
    // Issue, Title.
    EXPECT_EQ(selection.selectedFields(),
              (QStringList{u"Series"_s, u"Publisher"_s, u"Issue"_s, u"Title"_s}));
    // Issue, the one descending field, slid from row 1 to row 2 and took its direction along.
    EXPECT_EQ(rowsOf(chosen, FieldListModel::SortOrderColumn),
              (QStringList{u"ascending"_s, u"ascending"_s, u"descending"_s, u"ascending"_s}));
    EXPECT_EQ(dialog.selectedFields()->selectionModel()->selectedRows().first().row(), 1);

    // A field of the available table dropped onto row 0 lands above it.
    const int genre = int(selection.availableFields().indexOf(u"Genres"_s));
    // indexOf() gives -1 for a field that is not on offer, and dragOf() would then work on an
    // invalid index.
    ASSERT_GE(genre, 0);
    drag = dragOf(available, genre);
    EXPECT_FALSE(available.canDropMimeData(drag.get(), Qt::MoveAction, -1, -1, {}));
    // Row and column -1 with a valid parent is how Qt describes a drop on an item instead of
    // between two items.
    ASSERT_TRUE(chosen.dropMimeData(drag.get(), Qt::MoveAction, -1, -1, chosen.index(0, 1)));
    EXPECT_EQ(selection.selectedFields().first(), u"Genres"_s);

    // Foreign data is refused.
    QMimeData foreign;
    // The text names a real field, but the data lacks the model's own mime type, and that decides.
    foreign.setText(u"Series"_s);
    EXPECT_FALSE(chosen.dropMimeData(&foreign, Qt::MoveAction, 0, 0, {}));

    // A direction chosen in the table, then OK.
    ASSERT_TRUE(chosen.setData(chosen.index(0, FieldListModel::SortOrderColumn), u"descending"_s,
                               Qt::EditRole));
    QTest::mouseClick(button(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), CBWindowController::kCommitted);
    const auto stored = CBTableColumnSet::sortFieldSetForType(1, prefs, &registry, fourUUID);
    ASSERT_TRUE(stored);
    // The four original fields plus Genres, in the order Genres, Series, Publisher, Issue, Title;
    // Issue is therefore at index 3 below, still descending.
    ASSERT_EQ(stored->columns().size(), 5);
    EXPECT_EQ(stored->columns()[0].columnKey(), u"Genres"_s);
    EXPECT_FALSE(stored->columns()[0].ascending());
    EXPECT_EQ(stored->columns()[3].columnKey(), u"Issue"_s);
    EXPECT_FALSE(stored->columns()[3].ascending());
    // The edited set keeps its UUID, so it stays the current one without the preference changing.
    EXPECT_EQ(prefs.values.value(kCurrentSortKey), fourUUID);
}

TEST_F(SetDialogs, FieldSelectionKeysMoveTheSelectedFieldAndCancelWritesNothing)
{
    CBFieldSelection selection(CBFieldSelection::SortFieldSets, {}, prefs, &registry);
    FieldSelectionDialog dialog(selection);
    dialog.show();
    QTableView* chosen = dialog.selectedFields();
    chosen->selectRow(0);
    // Delete moves the field over to the available table instead of discarding it.
    QTest::keyClick(chosen, Qt::Key_Delete);
    EXPECT_EQ(selection.selectedFields(), (QStringList{u"Issue"_s, u"Title"_s, u"Publisher"_s}));
    // The field is selected where it went.
    QTableView* available = dialog.availableFields();
    const QModelIndexList selected = available->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selection.fieldAt(CBFieldSelection::Table::Available, selected.first().row()),
              u"Series"_s);
    // Space sends the field back, but to the end of the list and not to its former first place.
    QTest::keyClick(available, Qt::Key_Space);
    EXPECT_EQ(selection.selectedFields().last(), u"Series"_s);

    // Add names the new set through the rename sheet.
    for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
        // The button is found by its caption; with another label nothing would be clicked and the
        // panel lookup below would fail.
        if (b->text() == u"Add"_s)
            QTest::mouseClick(b, Qt::LeftButton);
    }
    // The click has returned with the panel still open, so the panel can be filled in here without
    // a timer, unlike the modal editors further down.
    auto* panel = dialog.findChild<QInputDialog*>(u"renamePanel"_s);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->windowTitle(), u"Add Set"_s);
    EXPECT_EQ(panel->textValue(), u"New field set"_s);
    panel->setTextValue(u"Mine"_s);
    panel->accept();
    EXPECT_EQ(dialog.setCombo()->currentText(), u"Mine"_s);
    EXPECT_EQ(dialog.windowTitle(), u"Select Sort Fields - Mine"_s);

    const QVariantMap before = prefs.values;
    QTest::mouseClick(button(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), CBWindowController::kCancelled);
    // The list has been empty since the fixture was built, so this also covers the field moves and
    // the new set made before Cancel. The comparison with the snapshot covers what Cancel itself
    // might change.
    EXPECT_TRUE(prefs.writes.isEmpty());
    EXPECT_EQ(prefs.values, before);
}

TEST_F(SetDialogs, SortEditorDragReordersTheFieldsOfTheSelectedSet)
{
    CBSortFieldWindowController editor(prefs, &registry);
    editor.setCurrentSetPreferencePrefix(kCurrentSortKey);
    // The document location is what tells rows of this editor from rows of an editor on another
    // database, as the refused drop below shows.
    editor.setDocumentLocation(u"/home/reader/Comics.cvdb"_s);
    TableColumnEditorDialog dialog(editor);
    dialog.show();
    EditorRowsModel& fields = *dialog.fieldsModel();
    ASSERT_EQ(fields.rowCount(), 4);
    EXPECT_FALSE(dialog.removeButton()->isEnabled());

    auto drag = dragOf(fields, 2);
    // Dropping row 2 in front of row 0 turns Series, Issue, Title, Publisher into Title, Series,
    // Issue, Publisher.
    ASSERT_TRUE(fields.dropMimeData(drag.get(), Qt::MoveAction, 0, 0, {}));
    EXPECT_EQ(editor.selectedFields().first().columnKey(), u"Title"_s);
    EXPECT_EQ(fields.index(0, 0).data().toString(), editor.fieldText(editor.selectedFields()[0]));

    // Rows dragged out of another database's window are refused.
    CBSortFieldWindowController other(prefs, &registry);
    other.setDocumentLocation(u"/home/reader/Other.cvdb"_s);
    TableColumnEditorDialog otherDialog(other);
    drag = dragOf(*otherDialog.fieldsModel(), 0);
    EXPECT_FALSE(fields.canDropMimeData(drag.get(), Qt::MoveAction, 0, 0, {}));

    // The direction check box, then Apply: stored and closed.
    ASSERT_TRUE(fields.setData(fields.index(0, 1), Qt::Unchecked, Qt::CheckStateRole));
    QTest::mouseClick(button(dialog, QDialogButtonBox::Apply), Qt::LeftButton);
    // Apply ends this editor with kClosed, whereas OK in the field selection gives kCommitted.
    EXPECT_EQ(dialog.result(), CBWindowController::kClosed);
    const auto stored = CBTableColumnSet::sortFieldSetForType(1, prefs, &registry, fourUUID);
    ASSERT_TRUE(stored);
    // Row 0 has held Title since the drop, so clearing its check box turned Title from ascending
    // to descending.
    EXPECT_EQ(stored->columns().first().columnKey(), u"Title"_s);
    EXPECT_FALSE(stored->columns().first().ascending());
}

TEST_F(SetDialogs, FolderEditorDragMovesAFieldIntoTheLevels)
{
    CBFolderEditController editor(prefs, &registry, 0, nullptr);
    FolderEditDialog dialog(editor);
    dialog.show();
    EditorRowsModel& available = *dialog.availableModel();
    EditorRowsModel& levels = *dialog.selectedModel();
    // The fixture stores only a sort set, so the folder editor starts without levels.
    EXPECT_EQ(levels.rowCount(), 0);

    const int publisher = int(editor.availableFields().indexOf(u"Publisher"_s));
    auto drag = dragOf(available, publisher);
    // With no row, column or parent the drop counts as one on the empty area, and the field is
    // appended.
    ASSERT_TRUE(levels.dropMimeData(drag.get(), Qt::MoveAction, -1, -1, {}));
    // The row is looked up afresh because moving Publisher out can shift the rows that remain.
    drag = dragOf(available, int(editor.availableFields().indexOf(u"Series"_s)));
    ASSERT_TRUE(levels.dropMimeData(drag.get(), Qt::MoveAction, 0, 0, {}));
    EXPECT_EQ(rowsOf(levels, 0), (QStringList{u"Series"_s, u"Publisher"_s}));
    EXPECT_FALSE(rowsOf(available, 0).contains(u"Publisher"_s));

    // Free fields are not reordered among themselves; a level dragged back is free again.
    drag = dragOf(available, 0);
    EXPECT_FALSE(available.canDropMimeData(drag.get(), Qt::MoveAction, 0, 0, {}));
    drag = dragOf(levels, 0);
    ASSERT_TRUE(available.dropMimeData(drag.get(), Qt::MoveAction, 0, 0, {}));
    // Level 0 was Series, so only Publisher is left to be stored by OK.
    EXPECT_EQ(rowsOf(levels, 0), QStringList{u"Publisher"_s});

    QTest::mouseClick(button(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), CBWindowController::kCommitted);
    const auto stored = FolderGroupSetStore::folderGroupSets(prefs, &registry);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().folderStructure(), QStringList{u"Publisher"_s});
}

TEST_F(SetDialogs, MenuEntriesRunTheEditorsModally)
{
    RecordingHosts hosts;
    // The one recorder is passed twice, once for each interface it implements.
    OlderSetEditorContext context{prefs,  &registry, u"/home/reader/Comics.cvdb"_s, 2, &hosts,
                                  &hosts, nullptr};

    pressInNextModal(QDialogButtonBox::Ok);
    EXPECT_EQ(runOlderSetEditor(OlderSetEditor::SortFieldsForIndex, context),
              CBWindowController::kCommitted);
    // The list comparison checks order too: the index number is set before the items are
    // renumbered.
    EXPECT_EQ(hosts.calls, (QStringList{u"index 1"_s, u"renumber"_s}));
    EXPECT_EQ(prefs.values.value(kCurrentSortKey), fourUUID);

    // The folder editor of tree type 2 writes nothing on Cancel but still rebuilds the menus.
    hosts.calls.clear();
    // Starts the write list afresh, so that the check after Cancel covers this run alone.
    prefs.writes.clear();
    pressInNextModal(QDialogButtonBox::Cancel);
    EXPECT_EQ(runOlderSetEditor(OlderSetEditor::Folders, context), CBWindowController::kCancelled);
    EXPECT_EQ(hosts.calls, QStringList{u"menus"_s});
    EXPECT_TRUE(prefs.writes.isEmpty());

    pressInNextModal(QDialogButtonBox::Ok);
    EXPECT_EQ(runFieldSelection(CBFieldSelection::FolderSets, u"2"_s, prefs, &registry),
              CBWindowController::kCommitted);
    // The type passed as "2" ends up as the suffix of the preference key.
    EXPECT_TRUE(prefs.values.contains(u"kPreferencesFolderGroupSets_2"_s));
}

// What a new user sees of the field-set dialog: run with CV_SCREENSHOT_DIR set (and, under a
// real display, CV_SCREENSHOT_HOLD_MS to keep it up for a screen grab).
TEST_F(SetDialogs, Screenshot)
{
    const QString folder = qEnvironmentVariable("CV_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "CV_SCREENSHOT_DIR not set";
    CBFieldSelection selection(CBFieldSelection::SortFieldSets, {}, prefs, &registry);
    FieldSelectionDialog dialog(selection);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Exposure only means the window has reached the screen; the pause gives it time to finish
    // painting.
    QTest::qWait(200);
    // Saving does not create the folder, so it has to exist already or the assertion fails.
    ASSERT_TRUE(dialog.grab().save(folder + u"/field-set-dialog.png"_s));
    // An unset variable reads as 0, which means no hold.
    QTest::qWait(qEnvironmentVariableIntValue("CV_SCREENSHOT_HOLD_MS"));
}
