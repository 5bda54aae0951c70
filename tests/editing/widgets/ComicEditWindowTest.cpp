// The comic edit window through its real widgets over a real store: every field survives OK in
// single edit, multiple edit leaves untouched fields and read flags alone, the read conveniences
// act on what the user does, scans reach every item, files dropped on a well are linked, copied
// or asked about, and the story panel's OK and Cancel.

#include "editing/EditStoreFixture.h"
#include "editing/FieldWindowsFixture.h"

#include "editing/FieldTable.h"
#include "editing/PersonTableModel.h"
#include "editing/widgets/CBAutocompleteTextField.h"
#include "editing/widgets/CBClearableTableView.h"
#include "editing/widgets/CBClearableTextField.h"
#include "editing/widgets/CBComicEditWindow.h"
#include "editing/widgets/CBDropActionPopup.h"
#include "editing/widgets/CBLinkPanel.h"
#include "editing/widgets/CBLinkTable.h"
#include "editing/widgets/CBPersonCellDelegate.h"
#include "editing/widgets/CBPersonListEditor.h"
#include "editing/widgets/CBPickListChecksView.h"
#include "editing/widgets/CBStoryPanel.h"
#include "model/entities/CBComicStory.h"
#include "support/ui/ScriptedAlerts.h"
#include "ui/CBImageView.h"
#include "ui/CBLazyComboBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

namespace cv
{
namespace
{

using namespace Qt::StringLiterals;
using model::CBComic;
using model::Value;

// Shared set-up for the tests of the comic edit window. A test changes settings first, then calls
// open, which fills in the host hooks, the fixed date and the folders, and shows a window over the
// same store that the test reads back afterwards. Tests act through the widgets and then check the
// comic itself, so a passing check covers both the loading into the controls and the writing on
// OK.
class ComicEditWindowTest : public testing::Test
{
protected:
    // The registry is built from the support folder's path, so support has to stay declared before
    // registry: members are initialised in declaration order, whatever order the initialiser list
    // has.
    ComicEditWindowTest()
        : registry(support.path())
    {
    }

    // Overwrites imageFolder, temporaryRoot, today and storeDropSetting on each call, so a test
    // can't preset those four; other settings keep what the test put there. The caller owns the
    // window, and the hooks capture the fixture, which outlives a window held in a test body.
    std::unique_ptr<CBComicEditWindow> open(const QList<CBComic*>& comics)
    {
        CBEditItemWindow::Host host;
        host.metadata = &registry;
        host.saveDocument = [this] { store.main().save(); };
        settings.imageFolder = store.environment.images;
        settings.temporaryRoot = temporaryRoot.path();
        // A fixed day keeps the read date tests independent of the clock: marking a comic read
        // today must give 2015, 3 and 7.
        settings.today = [] { return QDate(2015, 3, 7); };
        settings.storeDropSetting = [this](int setting) { storedDropSetting = setting; };
        auto window = std::make_unique<CBComicEditWindow>(comics, store.main(), store.stack, alerts,
                                                          host, settings);
        // The edit is begun before the window is shown. A refusal is reported as a test failure,
        // but the window is still returned.
        EXPECT_TRUE(window->prepareItemForBeginEdit());
        window->show();
        // Widgets get keyboard focus only in the active window, and many tests call setFocus
        // before sending keys.
        QApplication::setActiveWindow(window.get());
        return window;
    }

    // Gives null when the control stored under the key is not a T, as well as when there is none.
    // One test uses this to tell a combo box from a line edit; elsewhere a wrong type here would
    // be a null dereference.
    template <class T>
    static T* field(CBComicEditWindow& window, const QString& key)
    {
        return qobject_cast<T*>(window.control(key));
    }

    // Writes a small real PNG, so that a well has something it can load. The name is fixed, so a
    // second call in the same test overwrites the first picture and returns the same path.
    QString picture()
    {
        QImage image(12, 16, QImage::Format_RGB32);
        image.fill(Qt::darkRed);
        const QString path = files.filePath(u"cover.png"_s);
        image.save(path, "PNG");
        return path;
    }

    // The caller takes ownership of the returned data; the tests wrap it in a unique_ptr.
    static QMimeData* fileDrop(const QString& path)
    {
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(path)});
        return data;
    }

    // Declaration order matters here: the registry is constructed from this folder's path, and on
    // destruction the registry goes before the folder is removed.
    QTemporaryDir support;
    test::FolderRegistry registry;
    test::EditStoreFixture store;
    test::ScriptedAlerts alerts;
    CBComicEditWindow::Settings settings;
    QTemporaryDir files;
    QTemporaryDir temporaryRoot;
    // Stays empty until the window reports a drop setting to keep, so an unreported choice differs
    // from a reported 0.
    std::optional<int> storedDropSetting;
};

// A value for every stored field of the table.
Value sampleFor(const FieldRow& row)
{
    switch (row.control) {
    case FieldControl::TextField:
    case FieldControl::ComboBox:
        // Fields saved by the date rule get digits. The others get a text that contains their own
        // key, such as "Text of seriesString", so a value that lands in the wrong field shows up
        // as a mismatch.
        return row.save == SaveRule::Date ? Value(u"12"_s) : Value(u"Text of "_s + row.key);
    case FieldControl::IntField:
        return Value(7);
    case FieldControl::DecimalField:
        return Value(2.5);
    case FieldControl::CheckBox:
        return Value(1);
    case FieldControl::TextView:
        // Two lines, so a text view that loses or alters its line break fails the round trip.
        return Value(u"first\nsecond"_s);
    case FieldControl::StatusChoice:
        return Value(3);
    case FieldControl::Rating:
        return Value(4);
    case FieldControl::ReadOnly:
        return {};
    }
    return {};
}

// Fills the saved fields directly on the comic, opens the window, presses OK without touching a
// field, and compares. What is tested is that loading a value into its control and writing it back
// gives the same value.
TEST_F(ComicEditWindowTest, EveryFieldSurvivesOkInSingleEdit)
{
    CBComic* comic = store.comic(u"Full"_s);
    comic->prepareItemForBeginEdit();
    for (const FieldTable::Entry& entry : FieldTable::comic()) {
        // Rows that save nothing are skipped here and in the comparison below, since the window
        // has no reason to write them.
        if (entry.row.save != SaveRule::None)
            comic->setValueForKey(entry.row.key, sampleFor(entry.row));
    }
    comic->processTransientChanges(registry);
    comic->prepareItemForEndEdit();
    store.main().save();
    // The window is handed this same stack, so the set-up changes are cleared from it before the
    // edit starts.
    store.stack.clear();

    auto window = open({comic});
    EXPECT_EQ(field<QLineEdit>(*window, u"seriesString"_s) ? 1 : 0, 0) << "a combo box";
    EXPECT_EQ(field<QComboBox>(*window, u"seriesString"_s)->currentText(),
              u"Text of seriesString"_s);
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    for (const FieldTable::Entry& entry : FieldTable::comic()) {
        if (entry.row.save == SaveRule::None)
            continue;
        // Both sides are compared as text, which lets one loop cover strings, whole numbers and
        // decimals alike; a 2.5 must come back as the same text as the sample's.
        EXPECT_EQ(comic->valueForKey(entry.row.key).toString(), sampleFor(entry.row).toString())
            << entry.row.key.toStdString();
    }
    EXPECT_EQ(comic->Title(), u"Full"_s);
}

// The two comics differ in issue number (1 and 2) and read flag (1 and unset). Only the price is
// typed, so OK must write 2.5 to both and leave the differing values as they were. A second window
// then tests clearing on purpose.
TEST_F(ComicEditWindowTest, MultipleEditLeavesUntouchedFieldsAndReadFlagsAlone)
{
    CBComic* a = store.comic(u"A"_s);
    CBComic* b = store.comic(u"B"_s);
    a->setValueForKey(u"IssueNumber", Value(1));
    b->setValueForKey(u"IssueNumber", Value(2));
    a->setValueForKey(u"ReadIt", Value(1));
    a->setValueForKey(u"ReadYear", Value(u"2001"_s));
    store.main().save();
    store.stack.clear();

    auto window = open({a, b});
    // Clearing the ID and editing stories belong to a single comic, so with two items the button
    // is disabled and the tab hidden.
    EXPECT_FALSE(window->clearIdButton()->isEnabled());
    EXPECT_FALSE(window->tabView()->isTabVisible(
        window->tabView()->indexOf(window->findChild<QWidget*>(u"tabStories"_s))));
    // The half-checked state stands for differing flags. It must not be read as a yes or a no on
    // OK, or one of the two comics would change.
    EXPECT_EQ(field<QCheckBox>(*window, u"ReadIt"_s)->checkState(), Qt::PartiallyChecked);
    auto* price = field<QLineEdit>(*window, u"CoverPrice"_s);
    price->setFocus();
    QTest::keyClicks(price, "2.5");
    QTest::mouseClick(window->okButton(), Qt::LeftButton);

    EXPECT_EQ(a->valueForKey(u"IssueNumber").toInt(), 1);
    EXPECT_EQ(b->valueForKey(u"IssueNumber").toInt(), 2);
    EXPECT_EQ(a->valueForKey(u"ReadIt").toInt(), 1);
    EXPECT_EQ(b->valueForKey(u"ReadIt").toInt(), 0) << "differing read flags are not touched";
    EXPECT_DOUBLE_EQ(a->valueForKey(u"CoverPrice").toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(b->valueForKey(u"CoverPrice").toDouble(), 2.5);

    // The clear gesture on the issue number sets 0 in every item.
    auto again = open({a, b});
    auto* issue = field<QLineEdit>(*again, u"IssueNumber"_s);
    // The field has to be on the visible tab before it can take the focus.
    again->tabView()->setCurrentIndex(0);
    issue->setFocus();
    // An untouched field and a cleared one could look alike, so clearing needs its own signal. The
    // Delete key gives it: the first window's OK kept 1 and 2, this one turns both into 0.
    QTest::keyClick(issue, Qt::Key_Delete);
    QTest::mouseClick(again->okButton(), Qt::LeftButton);
    EXPECT_EQ(a->valueForKey(u"IssueNumber").toInt(), 0);
    EXPECT_EQ(b->valueForKey(u"IssueNumber").toInt(), 0);
}

// Part one sets a rating and expects the read box and the three date fields to follow. Part two
// feeds in scanned codes, which reach the comic before OK is pressed. OK then has to store the
// results of both.
TEST_F(ComicEditWindowTest, ARatingMarksTheComicReadTodayAndAScanReachesEveryItem)
{
    // Both read settings are switched on before open, because the window gets its settings when it
    // is constructed.
    settings.read = {true, true};
    CBComic* comic = store.comic(u"Rated"_s);
    auto window = open({comic});
    auto* rating = field<QSpinBox>(*window, u"MyRating"_s);
    // Loading the controls must not set off the read convenience. Without this check, a box
    // already ticked on opening would make the later one pass for the wrong reason.
    EXPECT_EQ(field<QCheckBox>(*window, u"ReadIt"_s)->checkState(), Qt::Unchecked)
        << "opening changes nothing";
    rating->setValue(3);
    EXPECT_EQ(field<QCheckBox>(*window, u"ReadIt"_s)->checkState(), Qt::Checked);
    EXPECT_EQ(field<QComboBox>(*window, u"ReadYear"_s)->currentText(), u"2015"_s);
    EXPECT_EQ(field<QComboBox>(*window, u"ReadMonth"_s)->currentText(), u"3"_s);
    EXPECT_EQ(field<QComboBox>(*window, u"ReadDay"_s)->currentText(), u"7"_s);

    window->processBarcodes({});
    EXPECT_TRUE(comic->valueForKey(u"ISBN").toString().isEmpty()) << "no code changes nothing";
    // The code goes straight into the item, and the ISBN field has to show it too; a stale empty
    // field could otherwise be written over the scanned value on OK.
    window->processBarcodes({u"9781234567897"_s});
    EXPECT_EQ(comic->valueForKey(u"ISBN").toString(), u"9781234567897"_s);
    EXPECT_EQ(field<QLineEdit>(*window, u"ISBN"_s)->text(), u"9781234567897"_s);
    EXPECT_EQ(window->tabView()->currentIndex(), 0);
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    EXPECT_EQ(comic->valueForKey(u"ReadIt").toInt(), 1);
    EXPECT_EQ(comic->valueForKey(u"MyRating").toInt(), 3);
    EXPECT_EQ(comic->valueForKey(u"ReadDay").toString(), u"7"_s);
}

// Replaces the pick list opener with a recorder and checks which list name and text the window
// passes to it.
TEST_F(ComicEditWindowTest, PickListButtonsOpenTheirListWithTheFieldsText)
{
    // Captured by reference in the opener, so it is declared before the window and outlives it.
    QList<QStringList> opened;
    settings.openPickList = [&](const QString& list, const QString& text) {
        opened.append({list, text});
    };
    CBComic* comic = store.comic(u"Listed"_s);
    auto window = open({comic});
    field<QComboBox>(*window, u"seriesString"_s)->setCurrentText(u"Saga"_s);
    // Lookup 19 must pass "Series" with "Saga", the text now in the combo box, although nothing
    // has been saved to the comic.
    window->openEditLookup(19);
    window->openEditLookup(24);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], (QStringList{u"Series"_s, u"Saga"_s}));
    EXPECT_EQ(opened[1], (QStringList{u""_s, u""_s}));
}

// Goes through the drop settings in turn: 0 asks in a popup, where choosing link with the box
// ticked stores 2, and 1 copies without asking. A link keeps the path of the dropped file, while a
// copy lives in a temporary file until the edit is decided.
TEST_F(ComicEditWindowTest, AFileDroppedOnAWellIsLinkedCopiedOrAskedAbout)
{
    CBComic* comic = store.comic(u"Covered"_s);
    const QString file = picture();

    settings.dropSetting = 0;
    auto window = open({comic});
    std::unique_ptr<QMimeData> drop(fileDrop(file));
    // With setting 0 the drop is not taken yet. The call returns false and the popup stays open
    // until a button is pressed, and only then does the well get its image.
    EXPECT_FALSE(window->well(CoverWells::Front)->performDrop(*drop)) << "asked first";
    ASSERT_TRUE(window->dropPopup()->isVisible());
    window->dropPopup()->dontAskAgainBox()->setChecked(true);
    QTest::mouseClick(window->dropPopup()->linkButton(), Qt::LeftButton);
    // The choice is reported through the settings hook because the box was ticked: link is stored
    // as 2.
    EXPECT_EQ(storedDropSetting, 2);
    EXPECT_FALSE(window->well(CoverWells::Front)->image().isNull());

    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    // A linked cover is stored as the very path that was dropped, with no copy made.
    EXPECT_EQ(comic->FrontCover(), file);

    // Copied: a temporary JPEG, which Cancel removes.
    settings.dropSetting = 1;
    auto copying = open({comic});
    std::unique_ptr<QMimeData> second(fileDrop(file));
    EXPECT_TRUE(copying->well(CoverWells::Back)->performDrop(*second));
    ASSERT_EQ(copying->coverWells().temporaryFiles().size(), 1);
    // The path is read before Cancel, so that the file's removal can be checked afterwards.
    const QString temporary = copying->coverWells().temporaryFiles().first();
    QTest::mouseClick(copying->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(temporary)) << "Cancel removes the temporary picture";
    EXPECT_TRUE(comic->BackCover().isEmpty());
}

// One comic is read and the other is not, so the box starts out mixed. Typing a day turns it to
// checked, and a checked box, unlike a mixed one, is written to both comics on OK. This test turns
// on no read setting of its own.
TEST_F(ComicEditWindowTest, TypingAReadDateMarksEveryItemRead)
{
    CBComic* a = store.comic(u"A"_s);
    CBComic* b = store.comic(u"B"_s);
    a->setValueForKey(u"ReadIt", Value(1));
    store.main().save();
    store.stack.clear();
    auto window = open({a, b});
    auto* day = field<QComboBox>(*window, u"ReadDay"_s);
    // The day field sits on this tab, which must be current for the field to take the focus.
    window->tabView()->setCurrentWidget(window->findChild<QWidget*>(u"tabPersonal"_s));
    day->lineEdit()->setFocus();
    // The keys go to the combo box's inner line edit, the widget that receives a user's typing;
    // setting the text from code would not stand for a user's edit.
    QTest::keyClicks(day->lineEdit(), "14");
    EXPECT_EQ(field<QCheckBox>(*window, u"ReadIt"_s)->checkState(), Qt::Checked);
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    EXPECT_EQ(b->valueForKey(u"ReadIt").toInt(), 1);
    EXPECT_EQ(b->valueForKey(u"ReadDay").toString(), u"14"_s);
}

// Starts with Action and Crime on the first comic and Action on the second. Horror is ticked,
// Action unticked, Western added and Crime left mixed. The first must end with Crime, Horror and
// Western, the second with Horror and Western.
TEST_F(ComicEditWindowTest, GenreBoxesOfSeveralItemsAddRemoveOrLeaveAlone)
{
    CBComic* a = store.comic(u"A"_s);
    CBComic* b = store.comic(u"B"_s);
    // Serves both to make a genre during set-up and to find it again later: the last checks look
    // up Western by name and expect the same object the window attached.
    const auto genre = [&](const QString& name) {
        return model::CBItem::objectWithEntityNameAndProperty(u"Genre"_s, u"DisplayName"_s,
                                                              Value(name), store.main());
    };
    const auto holds = [](CBComic* comic, model::Object* value) {
        return comic->toMany(*comic->propertyNamed(u"Genres")).contains(value);
    };
    model::Object* action = genre(u"Action"_s);
    model::Object* crime = genre(u"Crime"_s);
    // Belongs to neither comic, yet it must have a row in the list, or it could not be ticked for
    // them.
    model::Object* horror = genre(u"Horror"_s);
    a->addToMany(*a->propertyNamed(u"Genres"), action);
    a->addToMany(*a->propertyNamed(u"Genres"), crime);
    b->addToMany(*b->propertyNamed(u"Genres"), action);
    store.main().save();
    store.stack.clear();

    auto window = open({a, b});
    QListWidget* list = window->genresView()->list();
    ASSERT_EQ(list->count(), 3);
    const auto row = [&](const QString& name) {
        // Gives null when no row has that name, and the callers use the result unchecked, so the
        // names must match the list exactly.
        return list->findItems(name, Qt::MatchExactly).value(0);
    };
    EXPECT_EQ(row(u"Crime"_s)->checkState(), Qt::PartiallyChecked);
    row(u"Horror"_s)->setCheckState(Qt::Checked);
    row(u"Action"_s)->setCheckState(Qt::Unchecked);
    window->genresView()->newValueField()->setText(u"Western"_s);
    // A value added here counts as ticked for both comics, with no further click on its new row.
    QTest::mouseClick(window->genresView()->addButton(), Qt::LeftButton);
    QTest::mouseClick(window->okButton(), Qt::LeftButton);

    for (CBComic* comic : {a, b}) {
        EXPECT_TRUE(holds(comic, horror));
        EXPECT_FALSE(holds(comic, action));
        EXPECT_TRUE(holds(comic, genre(u"Western"_s)));
    }
    EXPECT_TRUE(holds(a, crime)) << "a box left mixed changes nothing";
    EXPECT_FALSE(holds(b, crime));
}

TEST_F(ComicEditWindowTest, UploadNeedsAFrontCoverAndFindSetsTheWell)
{
    std::optional<CoverWells::SearchSetup> searched;
    QString uploadedCover;
    const QString file = picture();
    settings.findCover = [&](const model::CBCollectible&, int,
                             const CoverWells::SearchSetup& setup) -> std::optional<QString> {
        searched = setup;
        return file;
    };
    settings.uploadCover = [&](model::CBCollectible& item, QString&) {
        // Reads the cover from the item, as the upload hook receives only the item. This is how
        // the test sees what the item holds during the call.
        uploadedCover = item.valueForKey(u"FrontCover").toString();
        return true;
    };
    CBComic* comic = store.comic(u"Uploaded"_s);
    auto window = open({comic});
    // The alert comes up inside uploadCover, so its answer has to be queued beforehand.
    alerts.answerNext(0);
    window->uploadCover();
    ASSERT_EQ(alerts.asked().size(), 1);
    EXPECT_EQ(alerts.asked()[0].message, u"Cover Upload to TAV Cloud"_s);
    EXPECT_EQ(alerts.asked()[0].informativeText,
              u"Error while uploading cover. No cover specified"_s);
    EXPECT_TRUE(uploadedCover.isEmpty()) << "nothing is sent without a cover";

    // A backdrop found this way fills its own well and must not count as a front cover; the front
    // is searched separately before the second upload.
    window->findCover(CoverWells::Backdrop);
    ASSERT_TRUE(searched);
    EXPECT_EQ(searched->imageType, u"backdrop"_s);
    EXPECT_FALSE(searched->notifyServer);
    EXPECT_EQ(window->coverWells().path(CoverWells::Backdrop), file);

    window->findCover(CoverWells::Front);
    alerts.answerNext(0);
    window->uploadCover();
    // During the upload the item's FrontCover holds the picture from the well, which has not been
    // saved. Afterwards it must be empty again, since the user has not pressed OK: empty, then the
    // file's path, then empty.
    EXPECT_EQ(uploadedCover, file) << "the picture shown is the one uploaded";
    EXPECT_EQ(alerts.asked().last().informativeText, u"Cover uploaded successfully."_s);
    EXPECT_TRUE(comic->FrontCover().isEmpty()) << "the item's own cover is put back";
}

// Adds ready-made credits and readers for the credit table. The names come from the displayed
// cells and the ranks from the records behind the rows, so a table that looks right over wrongly
// numbered records still fails.
class CreditsTest : public ComicEditWindowTest
{
protected:
    // Ranks start at 0 and follow the order of the list: for Stan Lee and Jack Kirby they are 0
    // and 1. The set-up is saved and the stack cleared, so a later Cancel has only the window's
    // own changes to undo.
    CBComic* comicWithCredits(const QStringList& names)
    {
        CBComic* comic = store.comic(u"Credited"_s);
        qint64 rank = 0;
        for (const QString& name : names) {
            model::Object* person = model::CBItem::objectWithEntityNameAndProperty(
                u"CreditPerson"_s, u"DisplayName"_s, Value(name), store.main());
            comic->addCredit(person, 2)->setValueForKey(u"Rank", Value(rank++));
        }
        store.main().save();
        store.stack.clear();
        return comic;
    }
    static QStringList names(const CBComicEditWindow& window)
    {
        QStringList result;
        const PersonTableModel* model = window.creditsModel();
        // Column 3 holds the name in the credits model. The characters model used further down has
        // it in column 2.
        for (int row = 0; row < model->rowCount(); ++row)
            result.append(model->index(row, 3).data().toString());
        return result;
    }
    static QList<qint64> ranks(const CBComicEditWindow& window)
    {
        QList<qint64> result;
        for (const model::Reflectable* row : window.creditsModel()->rows())
            result.append(row->valueForKey(u"Rank").toInt());
        return result;
    }
};

// Typing a new name and pressing Return must append a credit with the next rank (1 after 0), empty
// the box and open the editor on the new row's role cell. Cancel then has to remove the credit
// again.
TEST_F(CreditsTest, ReturnInTheCreditBoxAddsACreditAndEditsItsRole)
{
    CBComic* comic = comicWithCredits({u"Stan Lee"_s});
    auto window = open({comic});
    window->tabView()->setCurrentWidget(window->findChild<QWidget*>(u"tabCredits"_s));
    CBLazyComboBox* box = window->creditBox();
    box->setFocus();
    QTest::keyClicks(box->lineEdit(), "Unknown Person");
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);

    ASSERT_EQ(names(*window), (QStringList{u"Stan Lee"_s, u"Unknown Person"_s}));
    EXPECT_EQ(ranks(*window), (QList<qint64>{0, 1}));
    const model::Reflectable* added = window->creditsModel()->rows().last();
    EXPECT_EQ(added->valueForKey(u"RoleID").toInt(), 1) << "the add button's role";
    // An item view's open editors are children of its viewport, so the search starts there and not
    // at the table.
    const auto* editor = window->creditsTable()->viewport()->findChild<CBAutocompleteTextField*>();
    ASSERT_TRUE(editor && editor->isVisible()) << "the role cell's completing editor is open";
    const auto* delegate =
        qobject_cast<CBPersonCellDelegate*>(window->creditsTable()->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    const QStringList roles = registry.AllRoles();
    ASSERT_FALSE(roles.isEmpty());
    // An empty prefix offers the full list of roles, a full role name offers that role first, and
    // column 6 offers nothing at all.
    EXPECT_EQ(delegate->completions(2, QString()).size(), roles.size()) << "every role";
    EXPECT_EQ(delegate->completions(2, roles.last()).first(), roles.last());
    EXPECT_EQ(delegate->completions(6, u"st"_s), QStringList())
        << "the sort name completes nothing";
    EXPECT_EQ(window->creditsTable()->currentIndex().column(), 2) << "the role cell";
    EXPECT_TRUE(box->currentText().isEmpty());
    QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
    // The credit was already in the list before OK, so Cancel has to undo it and not merely skip
    // writing it.
    EXPECT_EQ(comic->Creators().size(), 1u) << "Cancel takes the new credit back";
}

// Drags the third row above the first, then removes the row that has become second. After each
// step the ranks must again run from 0 without a gap, which keeps the stored order equal to the
// one shown.
TEST_F(CreditsTest, ACreditDraggedToTheTopRenumbersAndRemovingRenumbers)
{
    CBComic* comic = comicWithCredits({u"Stan Lee"_s, u"Jack Kirby"_s, u"Steve Ditko"_s});
    auto window = open({comic});
    window->tabView()->setCurrentWidget(window->findChild<QWidget*>(u"tabCredits"_s));
    QTableView* table = window->creditsTable();
    // Lets the table finish its layout; the row rectangles used for the drop and the click depend
    // on it.
    QApplication::processEvents();

    std::unique_ptr<QMimeData> drag(
        window->creditsModel()->mimeData({window->creditsModel()->index(2, 3)}));
    // Two pixels below the top edge of the first row, close enough to the edge to mean a drop
    // above the row and not onto it.
    const QPoint top =
        table->visualRect(window->creditsModel()->index(0, 3)).topLeft() + QPoint(5, 2);
    // A drop has to follow an enter and a move, because the view works out from these whether and
    // where it will accept the data.
    QDragEnterEvent enter(top, Qt::MoveAction, drag.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &enter);
    QDragMoveEvent move(top, Qt::MoveAction, drag.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &move);
    QDropEvent drop(QPointF(top), Qt::MoveAction, drag.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &drop);
    EXPECT_EQ(names(*window), (QStringList{u"Steve Ditko"_s, u"Stan Lee"_s, u"Jack Kirby"_s}));
    EXPECT_EQ(ranks(*window), (QList<qint64>{0, 1, 2}));

    // Row 1 is Stan Lee after the drag, so removing it leaves Steve Ditko and Jack Kirby with
    // ranks 0 and 1.
    const QModelIndex remove =
        window->creditsModel()->index(1, window->creditsModel()->removeColumn());
    // The cell rectangle is in viewport coordinates, so the click goes to the viewport.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(remove).center());
    EXPECT_EQ(names(*window), (QStringList{u"Steve Ditko"_s, u"Jack Kirby"_s}));
    EXPECT_EQ(ranks(*window), (QList<qint64>{0, 1}));
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    EXPECT_EQ(comic->Creators().size(), 2u);
}

// Clicks the edit cell of the second row and expects that row's person, Jack Kirby, to be passed
// on, which would fail if the window used the first row or an old selection.
TEST_F(CreditsTest, TheEditColumnOpensTheCreatorListOnTheRowsPerson)
{
    QStringList opened;
    settings.openPickList = [&](const QString& list, const QString& name) {
        opened << list << name;
    };
    CBComic* comic = comicWithCredits({u"Stan Lee"_s, u"Jack Kirby"_s});
    auto window = open({comic});
    window->tabView()->setCurrentWidget(window->findChild<QWidget*>(u"tabCredits"_s));
    QApplication::processEvents();
    QTableView* table = window->creditsTable();
    const QModelIndex edit = window->creditsModel()->index(1, 1);
    // Pins down the column number used above: if the columns are reordered, the test stops here
    // with a clear cause and does not click some other cell.
    ASSERT_EQ(window->creditsModel()->columnAt(1).key, u"EditCreator"_s);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(edit).center());
    EXPECT_EQ(opened, (QStringList{u"Creator"_s, u"Jack Kirby"_s}));
}

// The character list follows the same path as the credits: Return adds the row and moves to its
// name cell, and OK must leave exactly one character on the comic.
TEST_F(CreditsTest, ACharacterTypedIsAddedAndItsNameEdited)
{
    CBComic* comic = store.comic(u"Characters"_s);
    auto window = open({comic});
    window->tabView()->setCurrentWidget(window->findChild<QWidget*>(u"tabCredits"_s));
    CBLazyComboBox* box = window->characters()->box();
    box->setFocus();
    QTest::keyClicks(box->lineEdit(), "Mary Jane");
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    const PersonTableModel* model = window->characters()->model();
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->index(0, 2).data().toString(), u"Mary Jane"_s);
    EXPECT_EQ(window->characters()->table()->currentIndex().column(), 2) << "the name cell";
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    EXPECT_EQ(comic->valueForKey(u"Characters").toObjects().size(), 1);
}

// With two comics the table shows no rows although each has a credit. An empty table must
// therefore not mean "no credits" on OK; only the Delete key on the table says so, and then both
// comics lose theirs.
TEST_F(CreditsTest, SeveralItemsClearTheirCreditsOnlyWithTheClearGesture)
{
    CBComic* a = comicWithCredits({u"Stan Lee"_s});
    CBComic* b = comicWithCredits({u"Jack Kirby"_s});
    auto window = open({a, b});
    EXPECT_EQ(window->creditsModel()->rowCount(), 0);
    EXPECT_FALSE(window->creditBox()->isEnabled());
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    EXPECT_EQ(a->Creators().size(), 1u);

    auto again = open({a, b});
    again->tabView()->setCurrentWidget(again->findChild<QWidget*>(u"tabCredits"_s));
    again->creditsTable()->setFocus();
    QTest::keyClick(again->creditsTable(), Qt::Key_Delete);
    // This flag is what tells a table cleared on purpose from one that is merely empty.
    EXPECT_TRUE(again->creditsTable()->isClearMultipleValuesSet());
    QTest::mouseClick(again->okButton(), Qt::LeftButton);
    EXPECT_EQ(a->Creators().size(), 0u);
    EXPECT_EQ(b->Creators().size(), 0u);
}

// Helpers for dropping links and for answering the panel that opens afterwards. A test first calls
// drop and then answerPanel, since the panel is not expected to be there as soon as the drop
// returns.
class LinksTest : public ComicEditWindowTest
{
protected:
    // Sends a drop of `data` to the table as a user's drag would end; answers whether it was
    // taken.
    static bool drop(QTableWidget* table, QMimeData* data)
    {
        const QPoint point(10, 10);
        QDragEnterEvent enter(point, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(table->viewport(), &enter);
        // A refused enter ends the attempt, as in a real drag, where no drop follows. A false
        // result can therefore come from either stage.
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(point), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(table->viewport(), &dropped);
        return dropped.isAccepted();
    }

    // Answers the link panel once it opens: what it showed, then OK with `description`.
    LinkPanelState answerPanel(CBComicEditWindow& window, const QString& description)
    {
        // Both locals are captured by reference and declared before the timer, so the timer is
        // destroyed first and can't call back into dead variables.
        LinkPanelState shown;
        bool answered = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            CBLinkPanel* panel = window.linkPanel();
            if (!panel || answered)
                return;
            // Set before the click on OK, so that a timer tick handled during that click can't
            // answer the panel a second time.
            answered = true;
            // Copied before the description is typed, so the caller sees what the panel was opened
            // with.
            shown = panel->link();
            panel->descriptionField()->setText(description);
            QTest::mouseClick(panel->okButton(), Qt::LeftButton);
        });
        poll.start(5);
        // Waiting runs the event loop, which lets the panel open and the timer fire. It gives up
        // after about two seconds in steps of 10 ms, so a panel that does not come fails the test
        // instead of hanging it.
        for (int waited = 0; !answered && waited < 2000; waited += 10)
            QTest::qWait(10);
        EXPECT_TRUE(answered) << "the link panel opened";
        // Gives the window time to act on the closed panel before the caller counts table rows.
        QTest::qWait(20);
        return shown;
    }
};

// Passing true picks the web link table and false the file link table. The address must arrive in
// the panel unchanged with type 4, shown as "URL" in the row, and the same data must be refused by
// the file table.
TEST_F(LinksTest, AWebAddressDropOpensTheWebLinkPanelWithTypeUrl)
{
    CBComic* comic = store.comic(u"Linked"_s);
    auto window = open({comic});
    window->tabView()->setCurrentWidget(window->findChild<QWidget*>(u"tabLinks"_s));
    auto* page = new QMimeData;
    page->setUrls({QUrl(u"https://example.org/issue/1"_s)});
    // Owns the data to the end of the test, because the raw pointer is used for a second drop on
    // the last line.
    std::unique_ptr<QMimeData> owned(page);
    ASSERT_TRUE(drop(window->linkTable(true), page));
    const LinkPanelState shown = answerPanel(*window, u"Publisher page"_s);
    EXPECT_EQ(shown.typeId, 4);
    EXPECT_EQ(shown.url, u"https://example.org/issue/1"_s);
    ASSERT_EQ(window->linkTable(true)->rowCount(), 1);
    EXPECT_EQ(window->linkTable(true)->item(0, 0)->text(), u"Publisher page"_s);
    EXPECT_EQ(window->linkTable(true)->item(0, 2)->text(), u"URL"_s);
    EXPECT_FALSE(drop(window->linkTable(false), page)) << "no web address on the file links";
}

// Two files in one drop are refused, one is taken with type 1. The plus sign in the name must
// survive both storing and opening, since treating it as an encoded space would point to another
// file. Removing the link before OK must leave the comic with none.
TEST_F(LinksTest, OneFileOpensTheFileLinkPanelTwoAreRefusedAndAPlusIsKept)
{
    std::optional<QUrl> opened;
    settings.openUrl = [&](const QUrl& url) { opened = url; };
    CBComic* comic = store.comic(u"Scanned"_s);
    auto window = open({comic});
    window->tabView()->setCurrentWidget(window->findChild<QWidget*>(u"tabLinks"_s));
    std::unique_ptr<QMimeData> two(new QMimeData);
    two->setUrls({QUrl::fromLocalFile(u"/scans/a.pdf"_s), QUrl::fromLocalFile(u"/scans/b.pdf"_s)});
    EXPECT_FALSE(drop(window->linkTable(false), two.get()));

    std::unique_ptr<QMimeData> one(new QMimeData);
    one->setUrls({QUrl::fromLocalFile(u"/scans/a+b.pdf"_s)});
    ASSERT_TRUE(drop(window->linkTable(false), one.get()));
    const LinkPanelState shown = answerPanel(*window, u"Scan"_s);
    EXPECT_EQ(shown.typeId, 1);
    EXPECT_EQ(shown.url, u"/scans/a+b.pdf"_s);
    ASSERT_EQ(window->linkTable(false)->rowCount(), 1);
    // Opening and removing take only the kind of table, so the row they act on has to be made
    // current first.
    window->linkTable(false)->setCurrentCell(0, 0);
    window->openLink(false);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->toLocalFile(), u"/scans/a+b.pdf"_s);

    window->removeLink(false);
    EXPECT_EQ(window->linkTable(false)->rowCount(), 0);
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    EXPECT_TRUE(comic->valueForKey(u"LocalLinks").toObjects().isEmpty());
}

// The tab is looked up by its widget's name and not by a number, so the check keeps working when
// tabs are reordered.
TEST_F(LinksTest, SeveralItemsHaveNoLinksTab)
{
    auto window = open({store.comic(u"A"_s), store.comic(u"B"_s)});
    QWidget* links = window->findChild<QWidget*>(u"tabLinks"_s);
    EXPECT_FALSE(window->tabView()->isTabVisible(window->tabView()->indexOf(links)));
}

// Builds a comic with stories for the panel tests. The panel is a second level of editing inside
// the window: its own OK and Cancel decide about one story, and the window's buttons then decide
// about the whole.
class StoryPanelTest : public ComicEditWindowTest
{
protected:
    // Ranks start at 1 here, unlike the credits, and follow the order of the titles. Setting Comic
    // on the story is what ties it to the comic.
    CBComic* comicWithStories(const QStringList& titles)
    {
        CBComic* comic = store.comic(u"Collected"_s);
        qint64 rank = 1;
        for (const QString& title : titles) {
            auto* story = dynamic_cast<model::CBComicStory*>(
                model::CBItem::newObjectWithEntityName(u"ComicStory"_s, store.main()));
            story->setValueForKey(u"Title", Value(title));
            story->setValueForKey(u"Rank", Value(rank++));
            story->setValueForKey(u"Comic", Value(comic));
        }
        store.main().save();
        store.stack.clear();
        return comic;
    }
};

// Adds a credit and cancels, adds it again and confirms, then reopens the panel and removes it.
// The story's count must go 0, 1, 0, then 1, then 0, with the comic's own credits empty when
// checked after the confirmed add.
TEST_F(StoryPanelTest, AStorysCreditsAreItsOwnAndCancelTakesAnAddedOneBack)
{
    CBComic* comic = comicWithStories({u"First"_s});
    auto window = open({comic});
    // editStory takes no argument and works on the table's current row, so a row is selected
    // first.
    window->storiesTable()->setCurrentCell(0, 1);
    const auto addCredit = [&](const char* name) {
        window->editStory();
        CBStoryPanel* panel = window->storyPanel();
        EXPECT_NE(panel->credits(), nullptr);
        // A fatal assertion needs a function that returns nothing, and this lambda returns the
        // panel, so a missing credit list is reported above and left by a plain return.
        if (!panel->credits())
            return panel;
        EXPECT_EQ(panel->credits()->table()->objectName(), u"editableCreatorStoryTable"_s);
        CBLazyComboBox* box = panel->credits()->box();
        box->setFocus();
        QTest::keyClicks(box->lineEdit(), name);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        return panel;
    };
    model::CBComicStory* story = comic->rankedStories().front();

    CBStoryPanel* panel = addCredit("Alan Moore");
    EXPECT_EQ(panel->credits()->model()->rowCount(), 1);
    EXPECT_EQ(story->Creators().size(), 1u) << "the record is made at once";
    QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
    // Lets the closing of the panel be handled before the story is checked.
    QApplication::processEvents();
    EXPECT_EQ(story->Creators().size(), 0u) << "the panel's Cancel takes it back";

    panel = addCredit("Alan Moore");
    QTest::mouseClick(panel->okButton(), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(story->Creators().size(), 1u);
    EXPECT_EQ(story->creatorsString(), u"Alan Moore"_s);
    EXPECT_TRUE(comic->Creators().isEmpty()) << "the comic's own credits are not the story's";

    window->editStory();
    panel = window->storyPanel();
    ASSERT_EQ(panel->credits()->model()->rowCount(), 1) << "the stored credit is listed again";
    // The removal takes effect on the story at once, before the panel's OK, just as adding does.
    panel->credits()->removeRow(0);
    EXPECT_EQ(story->Creators().size(), 0u);
    QTest::mouseClick(panel->okButton(), Qt::LeftButton);
    QApplication::processEvents();
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    EXPECT_EQ(story->Creators().size(), 0u);
}

// With capitalisation 1 both buttons turn the text into capitals. The comic's title is checked in
// its field, the story's title first in the panel and then on the story after OK.
TEST_F(StoryPanelTest, TheCapitaliseButtonsRecapitaliseTheComicAndTheStoryTitle)
{
    settings.capitalization = {1, {}};
    CBComic* comic = comicWithStories({u"first story"_s});
    auto window = open({comic});
    window->titleField()->setText(u"collected tales"_s);
    QTest::mouseClick(window->findChild<QPushButton*>(u"capitalizeTitleButton"_s), Qt::LeftButton);
    EXPECT_EQ(window->titleField()->text(), u"COLLECTED TALES"_s);

    window->storiesTable()->setCurrentCell(0, 1);
    window->editStory();
    CBStoryPanel* panel = window->storyPanel();
    QTest::mouseClick(panel->findChild<QPushButton*>(u"capitalizeStoryTitleButton"_s),
                      Qt::LeftButton);
    EXPECT_EQ(qobject_cast<QLineEdit*>(panel->control(u"Title"_s))->text(), u"FIRST STORY"_s);
    QTest::mouseClick(panel->okButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(comic->rankedStories().front()->Title(), u"FIRST STORY"_s);
}

// Covers both levels: the panel's Cancel drops typed text, its OK renames the story, cancelling a
// newly added story leaves the count at 2, and the window's Cancel undoes even the confirmed
// rename.
TEST_F(StoryPanelTest, OkKeepsWhatWasTypedAndCancelLeavesTheStoryAlone)
{
    CBComic* comic = comicWithStories({u"First"_s, u"Second"_s});
    auto window = open({comic});
    ASSERT_EQ(window->storiesTable()->rowCount(), 2);
    EXPECT_EQ(window->storiesTable()->item(1, 1)->text(), u"Second"_s);

    window->storiesTable()->setCurrentCell(1, 1);
    window->editStory();
    CBStoryPanel* panel = window->storyPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    auto* title = qobject_cast<QLineEdit*>(panel->control(u"Title"_s));
    EXPECT_EQ(title->text(), u"Second"_s);
    // Selecting the old text makes the typed one replace it; otherwise the title would mix
    // "Second" and "Renamed".
    title->selectAll();
    QTest::keyClicks(title, "Renamed");
    auto* series = qobject_cast<QComboBox*>(panel->control(u"seriesString"_s));
    series->setCurrentText(u"Other Series"_s);
    QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
    QApplication::processEvents();
    // Taken as the last story by rank. The pointer is used to the end of the test, so the record
    // itself must survive the edits and the Cancel.
    model::CBComicStory* second = comic->rankedStories().back();
    EXPECT_EQ(second->Title(), u"Second"_s);
    EXPECT_TRUE(second->valueForKey(u"seriesString").toString().isEmpty())
        << "Cancel writes no series";

    window->editStory();
    panel = window->storyPanel();
    title = qobject_cast<QLineEdit*>(panel->control(u"Title"_s));
    title->selectAll();
    QTest::keyClicks(title, "Renamed");
    QTest::mouseClick(panel->okButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(second->Title(), u"Renamed"_s);
    EXPECT_EQ(window->storiesTable()->item(1, 1)->text(), u"Renamed"_s);

    // Add then Cancel leaves no story.
    window->addStory();
    ASSERT_NE(window->storyPanel(), nullptr);
    QTest::mouseClick(window->storyPanel()->cancelButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(window->storiesTable()->rowCount(), 2);

    // The window's Cancel takes back what the panel confirmed.
    QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
    // The panel's OK is provisional: the title goes from "Second" to "Renamed" and back to
    // "Second" when the window is cancelled.
    EXPECT_EQ(second->Title(), u"Second"_s);
    EXPECT_EQ(comic->Stories().size(), 2u);
}

// Drops the same picture twice with setting 1, which copies. After Cancel neither a cover on the
// story nor the temporary file may remain; after OK the story names a picture that exists in the
// image folder.
TEST_F(StoryPanelTest, APictureDroppedOnTheStoryWellIsStoredOnOkOnly)
{
    CBComic* comic = comicWithStories({u"Origin"_s});
    settings.dropSetting = 1;
    auto window = open({comic});
    model::CBComicStory* story = comic->rankedStories().front();
    const QString file = picture();

    window->editStory();
    std::unique_ptr<QMimeData> dropped(fileDrop(file));
    ASSERT_TRUE(window->storyPanel()->coverWell()->performDrop(*dropped));
    // Gives an empty string when the list is empty, so a missing copy fails at the next check and
    // does not crash here.
    const QString temporary = window->storyPanel()->coverWells().temporaryFiles().value(0);
    ASSERT_FALSE(temporary.isEmpty());
    QTest::mouseClick(window->storyPanel()->cancelButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(story->FrontCover().isEmpty()) << "Cancel stores no cover";
    EXPECT_FALSE(QFile::exists(temporary));

    window->editStory();
    std::unique_ptr<QMimeData> again(fileDrop(file));
    ASSERT_TRUE(window->storyPanel()->coverWell()->performDrop(*again));
    QTest::mouseClick(window->storyPanel()->okButton(), Qt::LeftButton);
    QApplication::processEvents();
    const QString stored = story->FrontCover();
    // Only the end of the name is checked: it carries the story's title in lower case, and the
    // dropped PNG is stored with a .jpg ending.
    EXPECT_TRUE(stored.endsWith(u"_sf_origin.jpg"_s)) << stored.toStdString();
    EXPECT_TRUE(QFile::exists(QDir(store.environment.images).filePath(stored)));
}

// Issues handed over by the add screen become stories of the paperback, their own records are
// deleted, and the paperback box is ticked. With three stories and two issues the table must reach
// five rows, the new ones at the end.
TEST_F(StoryPanelTest, TradePaperbackIssuesBecomeStoriesAndTheBoxIsOn)
{
    CBComic* paperback = comicWithStories({u"A"_s, u"B"_s, u"C"_s});
    CBComic* issue4 = store.comic(u"Four"_s);
    CBComic* issue5 = store.comic(u"Five"_s);
    CBComic* other = store.comic(u"Other"_s);
    auto window = open({paperback});
    // Without a prior beginTradePaperbackAdd the result must be ignored, or a finished add screen
    // would delete issues that were not meant for this paperback.
    window->addScreenFinished({issue4}); // not this window's add run
    EXPECT_EQ(window->storiesTable()->rowCount(), 3);
    window->beginTradePaperbackAdd();
    window->addScreenFinished({issue4, issue5});
    EXPECT_EQ(window->storiesTable()->rowCount(), 5);
    EXPECT_EQ(window->storiesTable()->item(4, 1)->text(), u"Five"_s);
    EXPECT_EQ(field<QCheckBox>(*window, u"IsTPB"_s)->checkState(), Qt::Checked);
    // The issues are marked deleted before OK; an unrelated comic must stay as it is.
    EXPECT_TRUE(issue4->isDeleted());
    EXPECT_TRUE(issue5->isDeleted());
    EXPECT_FALSE(other->isDeleted());
    QTest::mouseClick(window->okButton(), Qt::LeftButton); // saving lets the deleted issues go
    EXPECT_EQ(paperback->valueForKey(u"IsTPB").toInt(), 1);
    EXPECT_EQ(paperback->Stories().size(), 5u);
    model::FetchRequest comics;
    comics.entityName = u"Comic"_s;
    // Four comics were made and two became stories, so two remain. A failed count gives -1 and
    // can't pass for the expected number.
    EXPECT_EQ(store.main().count(comics).value_or(-1), 2) << "the paperback and the other item";
}

} // namespace
} // namespace cv
