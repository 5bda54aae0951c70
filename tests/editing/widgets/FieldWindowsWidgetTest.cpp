// The field names window, the field defaults window and the quick-fill sheet through their real
// widgets: typing, clicking OK, Close and Cancel reaches the registry, the files and new comics.

#include "editing/FieldWindowsFixture.h"

#include "document/UserDefaults.h"
#include "editing/FieldDefaultsEditor.h"
#include "editing/FieldNameList.h"
#include "editing/NewItemDefaults.h"
#include "editing/QuickFillEditor.h"
#include "editing/widgets/CBCalendarPopupController.h"
#include "editing/widgets/CBFieldDefaults.h"
#include "editing/widgets/CBFieldNamesController.h"
#include "editing/widgets/CBQuickFillWindowController.h"
#include "registry/FieldNamesFile.h"
#include "support/ui/ScriptedAlerts.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace cv
{
namespace
{

using namespace Qt::StringLiterals;
using test::FieldWindowsFixture;

// Types and clicks in three windows and follows the result to where it must end up: the registry,
// the files on disk or a newly made comic. FieldWindowsFixture holds the registry and the
// defaults; an editing object (FieldNameList, FieldDefaultsEditor or QuickFillEditor) works on
// them, and the window works on that object. They are declared in this order so that the window
// goes first. The free functions find a standard button, activate a window, look up a row and type
// into a label; applyNewItemDefaults() then shows that stored defaults reach a comic.
QPushButton* button(QWidget* window, QDialogButtonBox::StandardButton which)
{
    auto* box = window->findChild<QDialogButtonBox*>();
    return box ? box->button(which) : nullptr;
}

// The events are processed at once so that the window is shown and its activation handled before a
// test sends keys or moves the focus.
void showActive(QWidget* window)
{
    window->show();
    window->activateWindow();
    QApplication::processEvents();
}

// Sorting moves the rows, so a test looks the row up when it needs it and does not keep the
// number. Answers -1 when the list has no such field.
int rowOf(const FieldNameList& list, const QString& fieldID)
{
    for (int row = 0; row < list.count(); ++row) {
        if (list.fieldNames().at(row).fieldID == fieldID)
            return row;
    }
    return -1;
}

// Starts editing the label of `fieldID` by double-click and types `text`, without ending the edit;
// answers the cell's editor.
QWidget* typeLabel(CBFieldNamesController& window, const FieldNameList& list,
                   const QString& fieldID, const char* text)
{
    QTableView* table = window.fieldNamesTable();
    const QModelIndex index = table->model()->index(rowOf(list, fieldID), 0);
    // The list has more than 50 rows; a row outside the visible part would not be hit by a click
    // at its rectangle.
    table->scrollTo(index);
    const QPoint centre = table->visualRect(index).center();
    // The single click makes the cell current, and the double-click then opens its editor.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, centre);
    QApplication::processEvents();
    QWidget* editor = table->indexWidget(index);
    EXPECT_NE(editor, nullptr);
    if (editor) {
        // Selecting the whole old label first makes the typed text replace it instead of being
        // added to it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
    }
    return editor;
}

TEST(FieldNamesWindowTest, AHalfTypedLabelIsStoredByOkInTheRegistryAndTheFile)
{
    FieldWindowsFixture fixture;
    test::ScriptedAlerts alerts;
    FieldNameList list(*fixture.registry, alerts);
    CBFieldNamesController window(list);
    showActive(&window);
    ASSERT_GT(window.fieldNamesTable()->model()->rowCount(), 50);

    // No Return is pressed, so the editor is still open when OK is clicked and the window must
    // fetch the text from it.
    ASSERT_NE(typeLabel(window, list, u"102"_s, "Number"), nullptr);
    QTest::mouseClick(button(&window, QDialogButtonBox::Ok), Qt::LeftButton);

    EXPECT_EQ(window.result(), CBWindowController::kCommitted);
    EXPECT_EQ(fixture.registry->fieldNameMetadataForKey(u"102"_s).fieldName, u"Number"_s);
    // The file is read anew from disk, so this shows that OK wrote the label and did not just
    // change the registry in memory.
    const auto file = readFieldNamesFile(fixture.fieldNamesPath());
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->value(u"102"_s).toString(), u"Number"_s);
}

TEST(FieldNamesWindowTest, CancelLeavesEveryLabelAlone)
{
    FieldWindowsFixture fixture;
    test::ScriptedAlerts alerts;
    FieldNameList list(*fixture.registry, alerts);
    CBFieldNamesController window(list);
    showActive(&window);
    QWidget* editor = typeLabel(window, list, u"102"_s, "Number");
    ASSERT_NE(editor, nullptr);
    // The edit is finished on purpose: the list then really holds the new label, and Cancel has
    // something to give up.
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the delegate commits Return queued
    // The list already says "Number" while the registry, checked after Cancel, still says "Issue
    // No.": edits stay in the list until OK.
    EXPECT_EQ(list.text(rowOf(list, u"102"_s), FieldNameList::Column::FieldName), u"Number"_s);
    QTest::mouseClick(button(&window, QDialogButtonBox::Cancel), Qt::LeftButton);

    EXPECT_EQ(window.result(), CBWindowController::kCancelled);
    EXPECT_EQ(fixture.registry->fieldNameMetadataForKey(u"102"_s).fieldName, u"Issue No."_s);
    // The file must not exist at all, so Cancel does not even write unchanged names.
    EXPECT_FALSE(QFile::exists(fixture.fieldNamesPath()));
}

TEST(FieldNamesWindowTest, HeaderClicksSortAndRestorePutsTheBuiltInNameBack)
{
    FieldWindowsFixture fixture;
    // The field is renamed before the list is built, so that there is a changed name to restore.
    fixture.registry->setFieldNameMetadataForKey(u"101"_s, u"Run"_s);
    test::ScriptedAlerts alerts;
    FieldNameList list(*fixture.registry, alerts);
    CBFieldNamesController window(list);
    showActive(&window);
    QHeaderView* header = window.fieldNamesTable()->horizontalHeader();
    EXPECT_EQ(header->sortIndicatorSection(), 0);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);

    const auto clickHeader = [&](int section) {
        // The middle of the section, in the header's own coordinates. Near an edge the click could
        // be taken for the start of a resize.
        const QPoint centre(header->sectionViewportPosition(section) +
                                header->sectionSize(section) / 2,
                            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
    };
    // The window opens sorted by column 0 ascending. A click on the same column turns the order
    // round; a click on another column starts ascending again.
    clickHeader(0);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // The arrow in the header and the order of the list are separate states, so both are checked.
    EXPECT_TRUE(list.sortDescending());
    clickHeader(1);
    EXPECT_EQ(header->sortIndicatorSection(), 1);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(list.sortColumn(), FieldNameList::Column::OriginalFieldName);

    // No row is selected yet, so there is nothing to restore.
    EXPECT_FALSE(window.restoreButton()->isEnabled());
    // The row is looked up after the sorting, which has moved it.
    window.fieldNamesTable()->selectRow(rowOf(list, u"101"_s));
    ASSERT_TRUE(window.restoreButton()->isEnabled());
    QTest::mouseClick(window.restoreButton(), Qt::LeftButton);
    QTest::mouseClick(button(&window, QDialogButtonBox::Ok), Qt::LeftButton);
    // The registry gets the built-in name through OK, as with a typed label.
    EXPECT_EQ(fixture.registry->fieldNameMetadataForKey(u"101"_s).fieldName, u"Series"_s);
}

TEST(FieldDefaultsWindowTest, ADefaultTypedIsWrittenOnCloseAndGivenToNewComics)
{
    FieldWindowsFixture fixture;
    // The callback supplies the pick list for an entity; here Genre has two names and the others
    // have none.
    FieldDefaultsEditor editor(*fixture.registry, *fixture.defaults, [](const QString& entity) {
        return entity == u"Genre"_s ? QStringList{u"Fantasy"_s, u"Horror"_s} : QStringList();
    });
    CBFieldDefaults window(editor);
    showActive(&window);

    auto* genre = qobject_cast<QComboBox*>(window.control(u"kFieldDefaultGenre"_s));
    ASSERT_NE(genre, nullptr);
    EXPECT_EQ(genre->count(), 3) << "none and the two genres";
    genre->lineEdit()->setFocus();
    // "Westerns" is not among the genres offered, so it has to be kept as free text.
    QTest::keyClicks(genre->lineEdit(), "Westerns");
    auto* rating = qobject_cast<QSpinBox*>(window.control(u"kFieldDefaultRating"_s));
    ASSERT_NE(rating, nullptr);
    // The lowest value is shown as "None"; two steps up from there give the 2 expected below.
    EXPECT_EQ(rating->text(), u"None"_s);
    QTest::keyClick(rating, Qt::Key_Up);
    QTest::keyClick(rating, Qt::Key_Up);
    auto* status = qobject_cast<QComboBox*>(window.control(u"kFieldDefaultCollectionStatus"_s));
    ASSERT_NE(status, nullptr);
    // The entry is found by its text, while its number, 3, is what gets stored.
    status->setCurrentIndex(status->findText(u"For Sale"_s));
    window.close(); // the title bar's close button: no OK, the values are kept all the same

    // A second UserDefaults object over the same path reads what is on disk, not what the editor's
    // object holds in memory.
    document::UserDefaults onDisk(fixture.defaultsPath());
    EXPECT_EQ(onDisk.value(u"kFieldDefaultGenre"_s).toString(), u"Westerns"_s)
        << "the text still being typed is stored";
    EXPECT_EQ(onDisk.value(u"kFieldDefaultRating"_s).toInt(), 2);
    EXPECT_EQ(onDisk.value(u"kFieldDefaultCollectionStatus"_s).toInt(), 3);

    fixture.defaults->setValue(QString::fromLatin1(NewItemKeys::kQuickFillHidePopup), true);
    model::CBComic* comic = fixture.newComic();
    // The defaults are passed as a lookup by key, so the new comic gets the values the window has
    // just stored.
    applyNewItemDefaults(*comic, *fixture.registry,
                         [&](const QString& key) { return fixture.defaults->value(key); });
    // A comic can have several genres, so the key path answers a list, here with one name.
    EXPECT_EQ(comic->valueForKeyPath(u"Genres.DisplayName").toValueList(),
              model::ValueList{model::Value(u"Westerns"_s)});
    EXPECT_EQ(comic->valueForKey(u"MyRating").toInt(), 2);
    EXPECT_EQ(comic->CollectionStatus(), 3);
}

TEST(FieldDefaultsWindowTest, OpensWithTheStoredValuesAndClearingRemovesThem)
{
    FieldWindowsFixture fixture;
    fixture.defaults->setValue(u"kFieldDefaultFormat"_s, u"Hardcover"_s);
    fixture.defaults->setValue(QString::fromLatin1(NewItemKeys::kSetViewingDate), true);
    // No pick-list callback is given, so "Hardcover" has to come from the stored default.
    FieldDefaultsEditor editor(*fixture.registry, *fixture.defaults, {});
    CBFieldDefaults window(editor);
    showActive(&window);

    auto* format = qobject_cast<QComboBox*>(window.control(u"kFieldDefaultFormat"_s));
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->currentText(), u"Hardcover"_s);
    auto* viewing =
        qobject_cast<QCheckBox*>(window.control(QString::fromLatin1(NewItemKeys::kSetViewingDate)));
    ASSERT_NE(viewing, nullptr);
    EXPECT_TRUE(viewing->isChecked());

    format->lineEdit()->setFocus();
    format->lineEdit()->selectAll();
    QTest::keyClick(format->lineEdit(), Qt::Key_Delete);
    // The box was loaded as checked, so this click unchecks it.
    QTest::mouseClick(viewing, Qt::LeftButton);
    QTest::mouseClick(button(&window, QDialogButtonBox::Close), Qt::LeftButton);

    document::UserDefaults onDisk(fixture.defaultsPath());
    // The keys must be gone, not stored as an empty text or as false; reading the values would not
    // show the difference.
    EXPECT_FALSE(onDisk.contains(u"kFieldDefaultFormat"_s));
    EXPECT_FALSE(onDisk.contains(QString::fromLatin1(NewItemKeys::kSetViewingDate)));
}

class QuickFillSheetTest : public testing::Test
{
protected:
    // The editor gets the known stores from the first callback and reports a store name through
    // the second, which finds or makes it in the fixture.
    QuickFillSheetTest()
        : editor(
              *fixture.defaults, [] { return QStringList{u"Corner Shop"_s}; },
              [this](const QString& name) { fixture.findOrCreateStore(name); })
    {
    }

    // The editor refers to the fixture's defaults and its callback uses the fixture, so the
    // fixture is declared first and destroyed last.
    FieldWindowsFixture fixture;
    QuickFillEditor editor;
};

TEST_F(QuickFillSheetTest, FirstUseShowsTheStartingValues)
{
    CBQuickFillWindowController sheet(editor);
    showActive(&sheet);
    EXPECT_EQ(sheet.statusField()->currentText(), u"In Collection"_s);
    EXPECT_EQ(sheet.quantityField()->value(), 1);
    EXPECT_FALSE(sheet.hideField()->isChecked());
    EXPECT_EQ(editor.purchaseDate(), QDate::currentDate());
    // The list holds just "Corner Shop", without an entry for none, and the field still starts
    // empty: the one store is not chosen by itself.
    EXPECT_EQ(sheet.storeField()->count(), 1);
    EXPECT_TRUE(sheet.storeField()->currentText().isEmpty());
}

TEST_F(QuickFillSheetTest, OkStoresTheChosenValuesAndTheNewStoreAndLetsTheAddGoOn)
{
    CBQuickFillWindowController sheet(editor);
    QSignalSpy continued(&editor, &QuickFillEditor::continueWithAdding);
    showActive(&sheet);

    sheet.storeField()->lineEdit()->setFocus();
    QTest::keyClicks(sheet.storeField()->lineEdit(), "Comic Corner");
    // The position in the list is also the stored number, 3.
    sheet.statusField()->setCurrentIndex(3);
    sheet.quantityField()->setFocus();
    // One step up from the starting quantity of 1 gives 2.
    QTest::keyClick(sheet.quantityField(), Qt::Key_Up);
    sheet.priceField()->setFocus();
    QTest::keyClicks(sheet.priceField(), "4.25");
    // The date from the calendar: the 9th of the month shown.
    QObject::connect(&sheet, &CBQuickFillWindowController::calendarOpened, &sheet,
                     [](CBCalendarPopupController* calendar) {
                         QTimer::singleShot(0, calendar, [calendar] {
                             // A fixed date, whatever month the calendar opens on, so the results
                             // below do not depend on today.
                             calendar->calendar()->setSelectedDate(QDate(2022, 1, 9));
                             calendar->commitWindow();
                         });
                     });
    // The date is read right after this click, so the calendar must have opened and been answered
    // while the click was handled.
    QTest::mouseClick(sheet.dateButton(), Qt::LeftButton);
    EXPECT_EQ(editor.purchaseDate(), QDate(2022, 1, 9));
    QTest::mouseClick(button(&sheet, QDialogButtonBox::Ok), Qt::LeftButton);

    // The signal tells the waiting add to go on; it must come once for one OK.
    EXPECT_EQ(continued.count(), 1);
    EXPECT_EQ(sheet.result(), CBWindowController::kCommitted);
    EXPECT_FALSE(sheet.isVisible());
    // The typed name was unknown, so OK had to make the store, and exactly one of it.
    EXPECT_EQ(fixture.storeCount(u"Comic Corner"_s), 1);
    using namespace NewItemKeys;
    const document::UserDefaults& d = *fixture.defaults;
    EXPECT_EQ(d.value(QString::fromLatin1(kQuickFillStore)).toString(), u"Comic Corner"_s);
    EXPECT_EQ(d.intValue(QString::fromLatin1(kQuickFillCollectionStatus)), 3);
    EXPECT_EQ(d.intValue(QString::fromLatin1(kQuickFillQuantity)), 2);
    EXPECT_DOUBLE_EQ(d.value(QString::fromLatin1(kQuickFillPurchasePrice)).toDouble(), 4.25);
    // The day is stored as text with two digits: 9 becomes "09".
    EXPECT_EQ(d.stringValue(QString::fromLatin1(kQuickFillPurchaseDay)), u"09"_s);

    model::CBComic* comic = fixture.newComic();
    applyNewItemDefaults(*comic, *fixture.registry,
                         [&](const QString& key) { return fixture.defaults->value(key); });
    EXPECT_EQ(comic->valueForKeyPath(u"Store.DisplayName").toString(), u"Comic Corner"_s);
    // The stored date comes back together as 9 January 2022 at midnight.
    EXPECT_EQ(comic->purchaseDate(), QDateTime(QDate(2022, 1, 9), QTime(0, 0)));
}

TEST_F(QuickFillSheetTest, CancelLeavesTheAddUndoneAndMakesNoStore)
{
    CBQuickFillWindowController sheet(editor);
    QSignalSpy continued(&editor, &QuickFillEditor::continueWithAdding);
    showActive(&sheet);
    sheet.storeField()->lineEdit()->setFocus();
    // A new store name is typed and then given up, so Cancel has a store it must not make.
    QTest::keyClicks(sheet.storeField()->lineEdit(), "Comic Corner");
    QTest::mouseClick(button(&sheet, QDialogButtonBox::Cancel), Qt::LeftButton);
    // Without the signal the add does not go on.
    EXPECT_EQ(continued.count(), 0);
    EXPECT_EQ(sheet.result(), CBWindowController::kCancelled);
    EXPECT_EQ(fixture.storeCount(u"Comic Corner"_s), 0);
}

} // namespace
} // namespace cv
