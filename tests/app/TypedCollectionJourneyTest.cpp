// A collector types a new collection in from the document window: twenty comics through Add
// Manually, each with a title, number and barcode, four credits in four roles and a character
// added with the buttons beside their boxes, two stories whose user-defined field is filled in the
// story editor, and a front cover dropped on its well; then five of them are lent in a row by
// scanning their barcodes into the loan manager, Return after each. The store, opened again,
// holds all of it.

#include "DocumentWindowFixture.h"
#include "ModalDialogs.h"
#include "app/commands/WindowCommands.h"
#include "document/CBComicDocument.h"
#include "editing/CoverWells.h"
#include "editing/PersonTableModel.h"
#include "editing/widgets/CBAutocompleteTextField.h"
#include "editing/widgets/CBClearableTableView.h"
#include "editing/widgets/CBClearableTextField.h"
#include "editing/widgets/CBComicEditSheet.h"
#include "editing/widgets/CBComicEditWindow.h"
#include "editing/widgets/CBDropActionPopup.h"
#include "editing/widgets/CBPersonListEditor.h"
#include "editing/widgets/CBStoryPanel.h"
#include "mainwindow/menus/MainMenuLayout.h"
#include "mainwindow/widgets/menus/MainMenuBar.h"
#include "mainwindow/widgets/menus/MainToolbar.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBComicStory.h"
#include "model/entities/CBLoan.h"
#include "model/entities/CBLoaner.h"
#include "model/entities/CBUserDefinedField.h"
#include "model/entities/CBUserDefinedValue.h"
#include "model/entities/ItemUserDefinedValues.h"
#include "model/entities/UserDefinedFields.h"
#include "model/store/Context.h"
#include "ui/CBImageView.h"
#include "ui/CBLazyComboBox.h"
#include "userfields/widgets/LoanManagerWindow.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QUrl>

#include <algorithm>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;

// One credit as the collector types it: the name goes into the list's box, the role into the cell
// that opens for the new row.
struct Credit {
    QString name;
    QString role;
    qint64 roleID;
};

// The helpers drive the real widgets with mouse and key events rather than setting model values. A
// fatal assertion inside a helper ends that helper alone, so the test checks the outcome again
// after calls whose result the next steps need.
class TypedCollectionJourneyTest : public DocumentWindowFixture
{
protected:
    // The package has to exist before the window is shown on it. A failed assertion here keeps the
    // test body from running. The window is made the active one because keyboard focus belongs to
    // the active window.
    void SetUp() override
    {
        document::PackageError error;
        ASSERT_TRUE(session.createDocument(packagePath, &error)) << error.message.toStdString();
        showWindow();
        QApplication::setActiveWindow(window());
    }

    // Asks the session at each call, so code that runs after reopen() gets the context the session
    // holds by then.
    model::Context& context() const { return *session.context(); }

    // Null while no edit sheet exists. The test waits on both answers: not null once Add Manually
    // has opened the window, null once OK has closed it.
    CBComicEditWindow* editWindow() const
    {
        const CBComicEditSheet* sheet = parts.commands->editSheet().sheet();
        return sheet ? sheet->window() : nullptr;
    }

    // Clicks the widget the toolbar made for the action instead of triggering the action. The
    // action must be enabled, since a click on a disabled button does nothing and would show up
    // only later as a wait that times out. Without a matching text the loop falls through to the
    // failure.
    void clickToolbarButton(const QString& text)
    {
        QToolBar* toolbar = &parts.commands->toolbar();
        for (QAction* action : toolbar->actions()) {
            if (action->text() != text)
                continue;
            ASSERT_TRUE(action->isEnabled());
            QTest::mouseClick(toolbar->widgetForAction(action), Qt::LeftButton);
            return;
        }
        FAIL() << "the toolbar has no " << text.toStdString();
    }

    // Finds the page by its object name, then lets pending events run so the page is shown before
    // anything on it is clicked.
    static void showTab(CBComicEditWindow& edit, const QString& name)
    {
        edit.tabView()->setCurrentWidget(edit.findChild<QWidget*>(name));
        QApplication::processEvents();
    }

    // The cell editor the table has open now.
    static CBAutocompleteTextField* openCellEditor(const QTableView& table)
    {
        // Qt's item views release a closed cell editor with deleteLater(). Running those deletions
        // first keeps the editor of an earlier row from being found in place of the new one; the
        // visibility test skips the hidden ones that remain.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (auto* editor : table.viewport()->findChildren<CBAutocompleteTextField*>())
            if (editor->isVisible())
                return editor;
        return nullptr;
    }

    // Types the name into the list's box and clicks its add button; for a credit, the role cell
    // that opens for the new row gets `role` and Return.
    static void addByButton(CBPersonListEditor& list, const QString& name, const QString& role = {})
    {
        QLineEdit* line = list.box()->lineEdit();
        QTest::mouseClick(line, Qt::LeftButton);
        QTest::keyClicks(line, name);
        QTest::mouseClick(list.addButton(), Qt::LeftButton);
        // Characters are added without a role and end here; the caller checks their row count.
        if (role.isEmpty())
            return;
        CBAutocompleteTextField* cell = openCellEditor(*list.table());
        ASSERT_NE(cell, nullptr) << "a cell of the new row opens";
        // Typing then replaces whatever the cell already holds instead of adding to it.
        cell->selectAll();
        QTest::keyClicks(cell, role);
        QTest::keyClick(cell, Qt::Key_Return);
        QApplication::processEvents();
    }

    // A story added with the stories tab's button, titled, with its user-defined field typed.
    static void addStory(CBComicEditWindow& edit, const QString& title, const QString& fieldKey,
                         const QString& value)
    {
        showTab(edit, u"tabStories"_s);
        QTest::mouseClick(edit.findChild<QPushButton*>(u"addStory"_s), Qt::LeftButton);
        CBStoryPanel* panel = edit.storyPanel();
        ASSERT_NE(panel, nullptr);
        auto* titleField = qobject_cast<QLineEdit*>(panel->control(u"Title"_s));
        ASSERT_NE(titleField, nullptr);
        titleField->setFocus();
        QTest::keyClicks(titleField, title);
        // Looked up by the field's meta key, the same key that finds the stored value once the
        // collection is reopened.
        auto* field = qobject_cast<QLineEdit*>(panel->userDefinedControl(fieldKey));
        ASSERT_NE(field, nullptr) << "the story's user-defined field";
        field->setFocus();
        QTest::keyClicks(field, value);
        QTest::mouseClick(panel->okButton(), Qt::LeftButton);
        QApplication::processEvents();
    }

    // Drops the picture on the front cover well, copying it when the window asks how.
    static void dropCover(CBComicEditWindow& edit, const QString& picture)
    {
        showTab(edit, u"tabCovers"_s);
        QMimeData drop;
        drop.setUrls({QUrl::fromLocalFile(picture)});
        // The drop itself always runs. The copy button is clicked only if the drop reports false
        // and the popup is showing; in the other cases nothing more is clicked, and the image
        // check below judges every path alike.
        if (!edit.well(CoverWells::Front)->performDrop(drop) && edit.dropPopup()->isVisible())
            QTest::mouseClick(edit.dropPopup()->copyButton(), Qt::LeftButton);
        EXPECT_FALSE(edit.well(CoverWells::Front)->image().isNull());
    }

    // Pads n to three digits, so 7 gives 9780000000007 and 20 gives 9780000000020: thirteen
    // digits, different for each comic.
    static QString code(int n) { return u"9780000000%1"_s.arg(n, 3, 10, QLatin1Char('0')); }
    static QString title(int n) { return u"Typed Comic %1"_s.arg(n); }

    // A drop passes a file URL, so the picture must be a real file on disk. It is written once and
    // dropped on all twenty comics.
    QString picture()
    {
        QImage image(60, 90, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const QString path = pictures.filePath(u"cover.png"_s);
        image.save(path, "PNG");
        return path;
    }

    // Null when the comic has no loan, as the test expects of comics 6 to 20; the cast lets a null
    // through.
    static model::CBLoan* lastLoan(const model::CBComic& comic)
    {
        return dynamic_cast<model::CBLoan*>(comic.valueForKey(u"LastLoan").toObject());
    }

    // Compares whole titles, which keeps "Typed Comic 1" apart from "Typed Comic 10". Null when no
    // comic has the title.
    model::CBComic* comicTitled(const QString& wanted) const
    {
        for (model::Object* object : context().fetch({u"Comic"_s}).objects)
            if (object->valueForKey(u"Title").toString() == wanted)
                return dynamic_cast<model::CBComic*>(object);
        return nullptr;
    }

    // A member, so the folder and the picture in it last for the whole test and are removed with
    // the fixture.
    QTemporaryDir pictures;
};

TEST_F(TypedCollectionJourneyTest, TwentyComicsTypedInThenFiveLentByScanning)
{
    // The story list's field, as the user defines it before typing.
    model::CBUserDefinedField* signedBy = model::UserDefinedFields::addUserDefinedField(
        session.document()->userDefinedFields(),
        model::CBUserDefinedField::generateMetaKey(context()), u"Signed by"_s,
        UserDefinedFieldType::Text, u"9"_s, 0, context());
    const QString signedKey = signedBy->definition().metaKey;
    ASSERT_TRUE(context().save());
    const QString cover = picture();
    // The same four people are typed for every comic, so from the second comic on the names are
    // already known to the collection; each character's name, by contrast, is new.
    const QList<Credit> credits{{u"Ann Writer"_s, u"Writer"_s, 1},
                                {u"Ben Penciller"_s, u"Penciller"_s, 3},
                                {u"Cid Inker"_s, u"Inker"_s, 4},
                                {u"Dee Colorist"_s, u"Colorist"_s, 5}};
    constexpr int kComics = 20;

    for (int n = 1; n <= kComics; ++n) {
        SCOPED_TRACE(n);
        clickToolbarButton(u"Add Manually"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return editWindow() != nullptr; }));
        CBComicEditWindow* edit = editWindow();
        // The window may exist before it is active, and the focus changes below need it active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(edit));
        edit->titleField()->setFocus();
        QTest::keyClicks(edit->titleField(), title(n));
        auto* number = qobject_cast<QLineEdit*>(edit->control(u"IssueNumber"_s));
        auto* barcode = qobject_cast<QLineEdit*>(edit->control(u"ISBN"_s));
        ASSERT_TRUE(number && barcode);
        // Moving the focus on ends the title's edit the way a user's Tab would: a QLineEdit that
        // loses focus emits editingFinished.
        number->setFocus();
        QTest::keyClicks(number, QString::number(n));
        barcode->setFocus();
        QTest::keyClicks(barcode, code(n));

        showTab(*edit, u"tabCredits"_s);
        for (const Credit& credit : credits)
            addByButton(*edit->credits(), credit.name, credit.role);
        // Stops the test here if any of the four calls above gave up early. The count starts from
        // nothing for each comic, as does the single character below.
        ASSERT_EQ(edit->creditsModel()->rowCount(), credits.size());
        addByButton(*edit->characters(), u"Night Nurse %1"_s.arg(n));
        ASSERT_EQ(edit->characters()->model()->rowCount(), 1);

        addStory(*edit, u"Opening %1"_s.arg(n), signedKey, u"Ann"_s);
        addStory(*edit, u"Backup %1"_s.arg(n), signedKey, u"Ben"_s);
        dropCover(*edit, cover);

        QTest::mouseClick(edit->okButton(), Qt::LeftButton);
        // Without this wait the next round's wait for an edit window could be met by the one still
        // closing, and the next title would be typed into it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return editWindow() == nullptr; }));
    }
    EXPECT_FALSE(context().hasChanges()) << "every comic is saved";

    // Five lent in a row: each code scanned into the barcode field, Return after each.
    bool lent = false;
    // Set up before the menu command is triggered, because the manager is modal and the code after
    // trigger() expects it to be done. A fatal assertion in here leaves only the lambda, so `lent`
    // stays false and the check after trigger() stops the test.
    auto modal = test::onNextModal([&](QWidget& shown) {
        auto* manager = qobject_cast<userfields::LoanManagerWindow*>(&shown);
        ASSERT_NE(manager, nullptr) << shown.metaObject()->className();
        ASSERT_TRUE(QTest::qWaitForWindowActive(manager));
        auto* loaner = manager->findChild<QComboBox*>(u"loanComboBox"_s);
        QTest::mouseClick(loaner->lineEdit(), Qt::LeftButton);
        QTest::keyClicks(loaner->lineEdit(), u"Eve Borrower"_s);
        auto* field = manager->findChild<QLineEdit*>(u"barcodeField"_s);
        QTest::mouseClick(field, Qt::LeftButton);
        for (int n = 1; n <= 5; ++n) {
            // The test never clears the field itself, so five loans also show that each Return
            // left it ready for the next code.
            QTest::keyClicks(field, code(n));
            QTest::keyClick(field, Qt::Key_Return);
            // Return must lend the comic without also pressing a button that closes the manager.
            ASSERT_TRUE(manager->isVisible()) << "still open after scan " << n;
        }
        EXPECT_EQ(manager->outstandingTable()->model()->rowCount(), 5);
        lent = true;
        // Closes the manager, so that trigger() below can return.
        QTest::mouseClick(manager->findChild<QDialogButtonBox*>()->buttons().first(),
                          Qt::LeftButton);
    });
    QAction* manage = parts.commands->menuBar().actionFor(
        QString::fromLatin1(mainwindow::MainMenuCommands::kManageLoans));
    ASSERT_NE(manage, nullptr);
    // QAction::trigger() does nothing on a disabled action, so the menu is validated first.
    parts.commands->menuBar().validate();
    manage->trigger();
    ASSERT_TRUE(lent);

    // From here on everything is read from the reopened collection; comics are looked up again by
    // title, and no model object from before is used.
    reopen();
    ASSERT_EQ(context().fetch({u"Comic"_s}).objects.size(), size_t(kComics));
    for (int n = 1; n <= kComics; ++n) {
        SCOPED_TRACE(n);
        model::CBComic* comic = comicTitled(title(n));
        ASSERT_NE(comic, nullptr);
        // A missing number reads as 0, which matches no comic because n starts at 1.
        EXPECT_EQ(comic->IssueNumber().value_or(0), double(n));
        EXPECT_EQ(comic->getBarcode(), code(n));
        QList<qint64> roles;
        QStringList names;
        for (model::Reflectable* credit : comic->valueForKey(u"Creators").toObjects()) {
            roles << credit->valueForKey(u"RoleID").toInt();
            names << credit->valueForKeyPath(u"CreditPerson.DisplayName").toString();
        }
        // Roles and names are sorted so that the order in which the store returns the credits does
        // not matter.
        std::sort(roles.begin(), roles.end());
        names.sort();
        EXPECT_EQ(roles, (QList<qint64>{1, 3, 4, 5}));
        EXPECT_EQ(names, (QStringList{u"Ann Writer"_s, u"Ben Penciller"_s, u"Cid Inker"_s,
                                      u"Dee Colorist"_s}));
        const QList<model::Reflectable*> characters = comic->valueForKey(u"Characters").toObjects();
        ASSERT_EQ(characters.size(), 1);
        EXPECT_EQ(characters.front()->valueForKeyPath(u"CharacterPerson.DisplayName").toString(),
                  u"Night Nurse %1"_s.arg(n));
        QStringList stories;
        for (model::Reflectable* object : comic->valueForKey(u"Stories").toObjects()) {
            auto* story = dynamic_cast<model::CBComicStory*>(object);
            ASSERT_NE(story, nullptr);
            const model::CBUserDefinedValue* value =
                story->userDefinedValues().getUserDefinedValueForMetaKey(signedKey);
            // A story without the value gives "Opening 3/" for comic 3, which fails the comparison
            // below with a readable text instead of following a null pointer.
            stories << story->valueForKey(u"Title").toString() + u'/' +
                           (value ? value->stringValue() : QString());
        }
        stories.sort();
        // "Backup" sorts before "Opening", though it was typed second.
        EXPECT_EQ(stories, (QStringList{u"Backup %1/Ben"_s.arg(n), u"Opening %1/Ann"_s.arg(n)}));
        const QString front = comic->FrontCover();
        ASSERT_FALSE(front.isEmpty());
        // The cover may be stored as a name inside the package's images folder or as a path that
        // stands by itself; either is accepted if the file exists.
        EXPECT_TRUE(QFileInfo::exists(session.document()->package().imagesPath() + u'/' + front) ||
                    QFileInfo::exists(front))
            << front.toStdString();
        model::CBLoan* loan = lastLoan(*comic);
        // The first five must each have an open loan to the borrower typed once, before the first
        // scan; the other fifteen must have none, so no scan lent a wrong comic.
        if (n <= 5) {
            ASSERT_NE(loan, nullptr);
            ASSERT_NE(loan->Loaner(), nullptr);
            EXPECT_EQ(loan->Loaner()->DisplayName(), u"Eve Borrower"_s);
            EXPECT_FALSE(loan->isReturned());
        } else {
            EXPECT_EQ(loan, nullptr);
        }
    }
}

} // namespace
} // namespace cv::app
