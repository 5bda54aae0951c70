// The open database's undo history in its window, on the example database: a loan editor that
// cancels (this build has none, so every run cancels) leaves the store as it was, ordinary edits
// record nothing, and a cancelled edit cannot come back by a redo.

#include "DocumentWindowFixture.h"
#include "ModalDialogs.h"
#include "app/commands/DocumentAdapters.h"
#include "app/commands/WindowCommands.h"
#include "app/exampledb/ExampleDatabaseWriter.h"
#include "app/session/DocumentSession.h"
#include "app/session/DocumentWindows.h"
#include "app/session/SessionPreferenceStore.h"
#include "app/window/DocumentWindowParts.h"
#include "app/window/WindowDetails.h"
#include "app/wiring/EditWindowSettings.h"
#include "document/BundleInfo.h"
#include "document/CBComicDocument.h"
#include "document/DatabasePackage.h"
#include "document/ItemEditing.h"
#include "document/MainWindowPort.h"
#include "document/PreferenceStores.h"
#include "document/UserDefaults.h"
#include "editing/widgets/CBClearableTextField.h"
#include "editing/widgets/CBComicEditSheet.h"
#include "mainwindow/frame/LayoutSizes.h"
#include "mainwindow/list/ItemListController.h"
#include "mainwindow/list/ListColumns.h"
#include "mainwindow/list/SelectionController.h"
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/list/DocumentLists.h"
#include "mainwindow/widgets/list/ItemListView.h"
#include "mainwindow/widgets/menus/MainToolbar.h"
#include "model/core/NotificationCenter.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBItem.h"
#include "model/entities/CBLoan.h"
#include "model/store/Context.h"
#include "registry/CBComicApplicationDelegate.h"
#include "support/ui/RecordingUrlOpener.h"
#include "support/ui/ScriptedAlerts.h"
#include "ui/CBWindowController.h"

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;

// The window's side of an edit, showing one item: the one being added.
class AddedItemWindow final : public document::MainWindowPort
{
public:
    std::vector<model::Object*> selectedObjects() const override { return {item}; }
    std::vector<model::CBCollectible*> listedItems() const override { return {item}; }
    model::CBCollectible* currentSelectedCollectible() const override { return item; }
    void reloadOutlineView() override {}
    void refreshDetails() override {}
    void selectFirstRow() override {}
    void selectAfterRemoval(int) override {}

    model::CBCollectible* item = nullptr;
};

class DocumentUndoWindowTest : public DocumentWindowFixture
{
protected:
    DocumentUndoWindowTest()
    {
        writeExample();
        openPackage(2);
        QTest::qWait(20);
    }

    model::Context& context() const { return *session.context(); }
    QUndoStack& history() const { return session.document()->undoStack().stack(); }

    // Selects the list's comic with the given id (the first comic for 0) and waits for the
    // details to show it.
    model::CBComic* selectFirstComic(qint64 id = 0)
    {
        for (int row = 0; row < listModel().rowCount(); ++row) {
            auto* comic = dynamic_cast<model::CBComic*>(listModel().objectAt(row));
            if (!comic || (id != 0 && comic->uniqueID() != id))
                continue;
            lists().selection().selectItemByIdx(row);
            selectedRow = row;
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return parts.details->currentCollectible() == comic; }));
            return comic;
        }
        ADD_FAILURE() << "the example lists no comic";
        return nullptr;
    }
    model::CBComic* storedComic(qint64 id) const
    {
        for (model::Reflectable* object : context().fetch({u"Comic"_s}).objects) {
            auto* comic = dynamic_cast<model::CBComic*>(object);
            if (comic && comic->uniqueID() == id)
                return comic;
        }
        return nullptr;
    }
    qsizetype storedLoans() const { return context().fetch({u"Loan"_s}).objects.size(); }
    static qint64 lastLoanOf(const model::CBComic* comic)
    {
        auto* loan = dynamic_cast<model::CBLoan*>(comic->valueForKey(u"LastLoan").toObject());
        return loan ? loan->uniqueID() : 0;
    }

    // Clicks the toolbar button of the given title.
    void clickToolbar(const QString& title)
    {
        QToolBar* toolbar = &parts.commands->toolbar();
        for (QAction* action : toolbar->actions()) {
            if (action->text() != title)
                continue;
            ASSERT_TRUE(action->isEnabled()) << title.toStdString();
            QWidget* button = toolbar->widgetForAction(action);
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
        ADD_FAILURE() << "no toolbar button " << title.toStdString();
    }

    // A loan of the comic made and saved outside any undoable flow, as an earlier lend left it.
    qint64 lendOutside(model::CBComic* comic)
    {
        auto* loan = dynamic_cast<model::CBLoan*>(context().insertNewObject(u"Loan"));
        loan->autoSetUniqueID();
        loan->setLoanDate(QDateTime::currentDateTimeUtc());
        const model::Value value(static_cast<model::Reflectable*>(loan));
        comic->setValueForKey(u"LastLoan", value);
        loan->setValueForKey(u"CollectibleHistory",
                             model::Value(static_cast<model::Reflectable*>(comic)));
        parts.commands->saveChanges();
        EXPECT_FALSE(context().hasChanges());
        return loan->uniqueID();
    }
    int selectedRow = -1;
};

// The loan editor is not part of this build: it answers Cancel, and the command must then leave
// the comic and the store as they were, in memory and once the database is opened again.
TEST_F(DocumentUndoWindowTest, ACancelledLoanEditorLeavesTheComicAsItWas)
{
    struct Case {
        const char* name;
        bool lentBefore;
        QString button;
    };
    const std::vector<Case> cases = {
        {"Lend", false, u"Lend"_s},
        {"Return", true, u"Return"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::CBComic* comic = selectFirstComic();
        ASSERT_NE(comic, nullptr);
        const qint64 id = comic->uniqueID();
        if (c.lentBefore) {
            lendOutside(comic);
            reopen(2);
            comic = selectFirstComic(id);
            ASSERT_NE(comic, nullptr);
        }
        const qint64 lastLoan = lastLoanOf(comic);
        const qsizetype loans = storedLoans();
        const int requests = parts.commands->loans().editor().runs();

        // The loan editor opens and is cancelled.
        auto cancel = test::onNextModal([](QWidget& editor) {
            if (auto* window = qobject_cast<CBWindowController*>(&editor))
                window->cancelWindow();
        });
        clickToolbar(c.button);
        EXPECT_TRUE(cancel->ran());
        EXPECT_EQ(parts.commands->loans().editor().runs(), requests + 1);
        EXPECT_EQ(lastLoanOf(comic), lastLoan);
        EXPECT_EQ(storedLoans(), loans);
        EXPECT_FALSE(context().hasChanges());
        EXPECT_EQ(history().count(), 0) << "a cancelled editor leaves no undo or redo step";
        EXPECT_FALSE(parts.databaseCommands->redoAction()->isEnabled())
            << "Edit > Redo offers a step that is gone";

        reopen(2);
        model::CBComic* stored = storedComic(id);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(lastLoanOf(stored), lastLoan);
        EXPECT_EQ(storedLoans(), loans);
        if (lastLoan) {
            auto* loan = dynamic_cast<model::CBLoan*>(stored->valueForKey(u"LastLoan").toObject());
            EXPECT_FALSE(loan->ReturnDate().isValid()) << "the loan is open again";
        }
    }
}

// Changes made in the window outside the undoable flows record nothing, so a flow cancelled
// afterwards takes back only its own steps.
TEST_F(DocumentUndoWindowTest, OrdinaryChangesRecordNothingAndSurviveACancelledFlow)
{
    int ratingColumn = -1;
    const auto& columns = listModel().columns();
    for (size_t column = 0; column < columns.size(); ++column)
        if (columns[column].cell == mainwindow::ListColumn::Cell::Rating)
            ratingColumn = int(column);
    ASSERT_GE(ratingColumn, 0);
    model::CBComic* comic = selectFirstComic();
    ASSERT_NE(comic, nullptr);
    const qint64 id = comic->uniqueID();
    const int row = selectedRow;

    ASSERT_TRUE(listModel().setData(listModel().index(row, ratingColumn), 3, Qt::EditRole));
    EXPECT_EQ(history().count(), 0);
    auto cancel = test::onNextModal([](QWidget& editor) {
        if (auto* window = qobject_cast<CBWindowController*>(&editor))
            window->cancelWindow();
    });
    clickToolbar(u"Lend"_s);
    EXPECT_TRUE(cancel->ran());
    EXPECT_EQ(comic->valueForKey(u"MyRating").toInt(), 3);
    EXPECT_EQ(history().count(), 0);

    reopen(2);
    ASSERT_NE(storedComic(id), nullptr);
    EXPECT_EQ(storedComic(id)->valueForKey(u"MyRating").toInt(), 3);
}

// The edit window records on the database's history: Cancel takes the typed change back and
// leaves nothing to redo; OK keeps it and leaves no history.
TEST_F(DocumentUndoWindowTest, TheEditWindowWorksOnTheDatabasesHistory)
{
    struct Case {
        const char* name;
        bool ok;
    };
    for (const Case& c : {Case{"cancel", false}, Case{"ok", true}}) {
        SCOPED_TRACE(c.name);
        model::CBComic* comic = selectFirstComic();
        ASSERT_NE(comic, nullptr);
        const qint64 id = comic->uniqueID();
        const QString before = comic->Title();
        lists().listView()->setFocus();
        QTest::keyClick(lists().listView(), Qt::Key_Return);
        const CBComicEditSheet* sheet = parts.commands->editSheet().sheet();
        ASSERT_NE(sheet, nullptr);
        CBComicEditWindow* edit = sheet->window();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->undoStack(), &history());
        auto* title = qobject_cast<CBClearableTextField*>(edit->control(u"Title"_s));
        ASSERT_NE(title, nullptr);
        title->setText(u"Typed in the edit window"_s);
        // The user's setting asks before what was typed is thrown away; Yes discards it.
        if (!c.ok)
            alerts.answerNext(1);
        QTest::mouseClick(c.ok ? edit->okButton() : edit->cancelButton(), Qt::LeftButton);
        EXPECT_EQ(sheet->window(), nullptr);
        EXPECT_EQ(history().count(), 0);
        EXPECT_FALSE(history().canRedo());
        EXPECT_FALSE(parts.databaseCommands->redoAction()->isEnabled())
            << "Edit > Redo offers a step that is gone";
        EXPECT_FALSE(context().hasChanges());

        reopen(2);
        ASSERT_NE(storedComic(id), nullptr);
        EXPECT_EQ(storedComic(id)->Title(), c.ok ? u"Typed in the edit window"_s : before);
    }
}

// A manual add opens one group before the item is made; the edit window's own group nests in it,
// so Cancel takes the new item away together with what was typed for it, and OK keeps both.
// The add's document half and the real edit window are joined here by hand, so that the history
// itself can be looked at; AddManuallyWindowTest runs the same through the window's command.
TEST_F(DocumentUndoWindowTest, ACancelledManualAddStoresNothing)
{
    struct Case {
        const char* name;
        bool ok;
    };
    const QString typed = u"Added by hand"_s;
    for (const Case& c : {Case{"cancel", false}, Case{"ok", true}}) {
        SCOPED_TRACE(c.name);
        const qsizetype comics = context().fetch({u"Comic"_s}).objects.size();
        document::DocumentUndoStack& undo = session.document()->undoStack();
        ComicDocumentPort port(*session.document(), defaults, notifications, alerts);
        AddedItemWindow shown;
        std::unique_ptr<document::ItemEditing> editing;
        SettingsReadingEditSheet sheet([&] {
            CBEditItemWindow::Host host;
            host.metadata = &registry;
            return std::make_unique<CBComicEditSheet>(
                window(), context(), undo.stack(), alerts, host,
                comicEditSettings(defaults, session.document()->package().imagesPath(), urlOpener),
                [&](int code) {
                    undo.dropRedoSteps();
                    editing->didEndEditSheet(code);
                });
        });
        editing = std::make_unique<document::ItemEditing>(port, shown, sheet);

        editing->beginManualAdd();
        auto* item = dynamic_cast<model::CBCollectible*>(
            model::CBItem::newObjectWithEntityName(u"Comic"_s, context()));
        ASSERT_NE(item, nullptr);
        item->autoSetUniqueID();
        shown.item = item;
        ASSERT_TRUE(editing->editSelectedRootItems());
        CBComicEditWindow* edit = sheet.sheet()->window();
        ASSERT_NE(edit, nullptr);
        edit->setAddedManually(true);
        auto* title = qobject_cast<CBClearableTextField*>(edit->control(u"Title"_s));
        ASSERT_NE(title, nullptr);
        title->setText(typed);
        // The user's setting asks before what was typed is thrown away; Yes discards it.
        if (!c.ok)
            alerts.answerNext(1);
        QTest::mouseClick(c.ok ? edit->okButton() : edit->cancelButton(), Qt::LeftButton);
        EXPECT_EQ(sheet.sheet()->window(), nullptr);
        EXPECT_FALSE(undo.isRegistrationEnabled());
        EXPECT_EQ(history().count(), 0);
        EXPECT_FALSE(context().hasChanges());

        reopen(2);
        qsizetype titled = 0;
        for (model::Reflectable* object : context().fetch({u"Comic"_s}).objects)
            titled += object->valueForKey(u"Title").toString() == typed ? 1 : 0;
        EXPECT_EQ(context().fetch({u"Comic"_s}).objects.size(), comics + (c.ok ? 1 : 0));
        EXPECT_EQ(titled, c.ok ? 1 : 0);
    }
}

} // namespace
} // namespace cv::app
