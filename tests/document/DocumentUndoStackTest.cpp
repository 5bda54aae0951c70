// The open database's undo history on a real package: what records, what one "undo the last
// group" takes back, and the flows that cancel through it (lending, returning, a manual add),
// checked in the store after the package is opened again.

#include "CommandWindowFakes.h"
#include "DocumentHarness.h"

#include "document/DocumentPort.h"
#include "document/DocumentUndoStack.h"
#include "document/ItemEditing.h"
#include "document/LoanCommands.h"
#include "document/MainWindowPort.h"
#include "document/UserDefaults.h"
#include "model/core/ModelEnvironment.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/CBLoan.h"
#include "model/proxies/ProxyUndoGroup.h"

#include <gtest/gtest.h>

#include <functional>

namespace cv::test
{
namespace
{

using namespace Qt::StringLiterals;

// The item commands' view of a real open document, the shown item being `current`.
class OpenDocumentPort final : public document::DocumentPort, public document::MainWindowPort
{
public:
    // Keeps references only, so the document and the harness must outlive every use of the port.
    // After the fixture's reopen() the document is another object, and a port made before that
    // must not be used any more.
    OpenDocumentPort(document::CBComicDocument& document, DocumentHarness& harness)
        : m_document(document)
        , m_harness(harness)
    {
    }

    model::Context& context() override { return *m_document.context(); }
    document::DocumentPreferences& preferences() override
    {
        return m_document.documentPreferences();
    }
    document::UserDefaults& defaults() override { return m_harness.defaults; }
    document::DocumentUndo& undo() override { return m_document.undoStack(); }
    model::NotificationCenter& notifications() override { return m_harness.notifications; }
    QString packagePath() const override { return m_document.package().path(); }
    // A real save, so the flows' results reach the store and can be checked after reopening.
    bool saveDocument(document::PackageError* error) override { return m_document.save(error); }
    std::vector<model::CBCollectible*> allItems() override { return {}; }
    void appendToSelect(model::CBCollectible*) override {}

    // Selection, list and current item are all the one comic in `current`. Set it before running a
    // command: while it is null, these lists hold one null pointer and are not empty.
    std::vector<model::Object*> selectedObjects() const override { return {current}; }
    std::vector<model::CBCollectible*> listedItems() const override { return {current}; }
    model::CBCollectible* currentSelectedCollectible() const override { return current; }
    void reloadOutlineView() override {}
    void refreshDetails() override {}
    void selectFirstRow() override {}
    void selectAfterRemoval(int) override {}

    model::CBCollectible* current = nullptr;

private:
    document::CBComicDocument& m_document;
    DocumentHarness& m_harness;
};

// Opens a package with one comic, "Kept", for each test. The tests change it through the model,
// drive the history through undo() and stack(), and use reopen() to see what was really stored.
class DocumentUndoStackTest : public ::testing::Test
{
public:
    DocumentUndoStackTest()
        : path(harness.makePackage({u"Kept"_s}))
    {
        // The work is in a separate void function because GoogleTest's ASSERT macros return from
        // the function they stand in, which a constructor does not allow.
        open();
    }

    // The comic is found by its title in the newly opened context, so the store must hold one
    // called "Kept". A test that saves it under another name cannot come back through here.
    void open()
    {
        document = harness.open(path);
        ASSERT_NE(document, nullptr);
        comic = nullptr;
        for (model::Object* object : document->context()->fetch({u"Comic"_s}).objects)
            if (object->valueForKey(u"Title").toString() == u"Kept"_s)
                comic = dynamic_cast<model::CBCollectible*>(object);
        ASSERT_NE(comic, nullptr);
    }
    void reopen()
    {
        // The pointer belongs to the context that is about to close. It is cleared first, so that
        // a failed opening leaves null behind and not a stale address.
        comic = nullptr;
        document->close();
        open();
    }

    document::DocumentUndoStack& undo() { return document->undoStack(); }
    QUndoStack& stack() { return document->undoStack().stack(); }
    QStringList titles() { return DocumentHarness::titles(*document->context()); }
    qsizetype loans() { return document->context()->fetch({u"Loan"_s}).objects.size(); }
    model::Reflectable* lastLoan() { return comic->valueForKey(u"LastLoan").toObject(); }

    // One flow's group, with registration on as the flows have it.
    void group(const std::function<void()>& change)
    {
        // Registration must be on before the group begins and may go off only after it ends. A
        // group begun while it is off records nothing, as one of the cases further down relies on.
        undo().setRegistrationEnabled(true);
        undo().beginGroup();
        change();
        undo().endGroup();
        undo().setRegistrationEnabled(false);
    }

    // Declared before the other members on purpose: `path` is initialised through it, and members
    // are destroyed in reverse order, so the document goes before the harness that opened it.
    DocumentHarness harness;
    QString path;
    std::unique_ptr<document::CBComicDocument> document;
    model::CBCollectible* comic = nullptr;
};

TEST_F(DocumentUndoStackTest, TheContextRecordsOnlyWhileRegistrationIsOn)
{
    // This link is what carries changes from the model to the history; registration then decides
    // whether they are kept.
    EXPECT_EQ(document->context()->environment()->undoSink(), &undo().sink());
    EXPECT_FALSE(undo().isRegistrationEnabled());

    // Ordinary changes, grouped or not, leave nothing behind: not even an empty action.
    comic->setValueForKey(u"Title", u"Renamed"_s);
    undo().beginGroup();
    DocumentHarness::addComic(*document->context(), u"Unrecorded"_s);
    undo().endGroup();
    {
        // The group a drop or a multiple edit opens through the model.
        model::ProxyUndoGroup proxyGroup(document->context(), u"Drop"_s);
        comic->setValueForKey(u"Title", u"Dropped"_s);
    }
    EXPECT_EQ(stack().count(), 0);

    group([&] { comic->setValueForKey(u"Title", u"Recorded"_s); });
    EXPECT_EQ(stack().count(), 1);
    EXPECT_TRUE(stack().canUndo());
}

// Every case ends with undoLastGroup(); the title says what it took back.
TEST_F(DocumentUndoStackTest, UndoLastGroupTakesBackOnlyTheGroupJustEnded)
{
    // The title is the comic's after the final undoLastGroup(). The actions left are QUndoStack's
    // count, which includes actions that are undone but can still be redone.
    struct Case {
        const char* name;
        std::function<void(DocumentUndoStackTest&)> steps;
        QString title;
        int actionsLeft;
    };
    const auto rename = [](DocumentUndoStackTest& t, const QString& title) {
        t.comic->setValueForKey(u"Title", title);
    };
    const std::vector<Case> cases = {
        {"nested groups are one action, its redo dropped",
         [&](DocumentUndoStackTest& t) {
             // Both renames belong to one action, so a single undo goes from "Outer" past "Inner"
             // back to "Kept". The count is 0 and not 1 because the undone action is not kept for
             // redo.
             t.group([&] {
                 t.undo().beginGroup();
                 rename(t, u"Inner"_s);
                 t.undo().endGroup();
                 rename(t, u"Outer"_s);
             });
         },
         u"Kept"_s, 0},
        {"the group before stays",
         [&](DocumentUndoStackTest& t) {
             t.group([&] { rename(t, u"First"_s); });
             t.group([&] { rename(t, u"Second"_s); });
         },
         u"First"_s, 1},
        {"a group already undone by the window is not followed by an older one",
         [&](DocumentUndoStackTest& t) {
             t.group([&] { rename(t, u"First"_s); });
             t.group([&] { rename(t, u"Second"_s); });
             // This already takes "Second" back to "First", and the undone action still counts,
             // hence 2. If undoLastGroup() went on from here, it would take back the older group
             // as well and give "Kept".
             t.stack().undo();
         },
         u"First"_s, 2},
        {"a group that recorded nothing does not undo the one before",
         [&](DocumentUndoStackTest& t) {
             t.group([&] { rename(t, u"First"_s); });
             // Registration is off again by now, so this group ends without an action. Being the
             // last group ended, it leaves undoLastGroup() nothing to take back, and the recorded
             // "First" stays on the stack.
             t.undo().beginGroup();
             rename(t, u"Unrecorded"_s);
             t.undo().endGroup();
         },
         u"Unrecorded"_s, 1},
        {"nothing is undone after the history was cleared",
         [&](DocumentUndoStackTest& t) {
             t.group([&] { rename(t, u"First"_s); });
             t.undo().removeAllActions();
         },
         u"First"_s, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one document. The rename happens with registration off and the history
        // is then emptied, so each case starts from "Kept" with no actions.
        rename(*this, u"Kept"_s);
        undo().removeAllActions();
        c.steps(*this);
        undo().undoLastGroup();
        EXPECT_EQ(comic->valueForKey(u"Title").toString(), c.title);
        EXPECT_EQ(stack().count(), c.actionsLeft);
        EXPECT_FALSE(undo().isRegistrationEnabled());
    }
}

TEST_F(DocumentUndoStackTest, AnUndoneInsertIsNeverStored)
{
    group([&] { DocumentHarness::addComic(*document->context(), u"Added"_s); });
    EXPECT_EQ(titles(), (QStringList{u"Kept"_s, u"Added"_s}));
    undo().undoLastGroup();
    EXPECT_FALSE(stack().canRedo());
    document::PackageError error;
    // Saved only after the undo, so the titles read after reopening show that the taken-back comic
    // was not written.
    ASSERT_TRUE(document->save(&error)) << error.detail.toStdString();
    reopen();
    EXPECT_EQ(titles(), QStringList{u"Kept"_s});
}

TEST_F(DocumentUndoStackTest, ClosingDropsTheHistoryAndAnyOpenGroup)
{
    // One finished group and one still open: closing has to get rid of both. The document object
    // itself lives on after close(), which is why its history can still be asked.
    group([&] { comic->setValueForKey(u"Title", u"Closed"_s); });
    undo().setRegistrationEnabled(true);
    undo().beginGroup();
    comic->setValueForKey(u"Title", u"Open"_s);
    document->close();
    EXPECT_EQ(stack().count(), 0);
    // The flow that began the group ends after the close: nothing is left to close or undo.
    undo().endGroup();
    undo().undoLastGroup();
    EXPECT_EQ(stack().count(), 0);
}

// Lending, returning and a manual add, each ended by its window with OK (1) or Cancel (0), and
// what the store holds once the package is opened again.
TEST_F(DocumentUndoStackTest, CancelledFlowsLeaveTheStoreAsItWas)
{
    enum class Flow { Lend, Return, ManualAdd };
    struct Case {
        const char* name;
        Flow flow;
        int code;
        // How many loans the store holds in the end. One exists before each flow, so only a
        // confirmed lend gives 2; returning dates the loan and does not remove it.
        qsizetype loans;
        const char* lastLoan; // the comic's LastLoan: "first" (lent before the flow), "new", none
        bool returned;        // the first loan has a return date
        QStringList titles;
    };
    const QStringList kept{u"Kept"_s};
    const QStringList added{u"Kept"_s, u"Typed"_s};
    const std::vector<Case> cases = {
        {"lend, OK", Flow::Lend, 1, 2, "new", false, kept},
        {"lend, cancelled", Flow::Lend, 0, 1, "first", false, kept},
        {"return, OK", Flow::Return, 1, 1, "", true, kept},
        {"return, cancelled", Flow::Return, 0, 1, "first", false, kept},
        {"manual add, OK", Flow::ManualAdd, 1, 1, "first", false, added},
        {"manual add, cancelled", Flow::ManualAdd, 0, 1, "first", false, kept},
    };
    harness.defaults.setValue(QString::fromLatin1(document::LoanCommands::kLoanDaysKey), 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a package whose comic is lent out, the history empty.
        path = harness.makePackage({u"Kept"_s});
        open();
        qint64 firstLoan = 0;
        {
            // The first loan is made in a scope of its own, so its port, editor and commands are
            // gone before the flow under test sets up others.
            OpenDocumentPort port(*document, harness);
            port.current = comic;
            FakeLoanEditor editor;
            document::LoanCommands commands(port, port, editor);
            model::CBLoan* loan = commands.loanItem();
            ASSERT_NE(loan, nullptr);
            // Remembered by number, because the loan object does not outlive the reopening while
            // its UniqueID is stored.
            firstLoan = loan->uniqueID();
        }
        EXPECT_EQ(stack().count(), 1) << "an ended lend stays undoable";
        // Without this the first lend would still be on the stack, and a cancel that undid too
        // much could not be told from one that undid its own flow.
        undo().removeAllActions();

        OpenDocumentPort port(*document, harness);
        port.current = comic;
        FakeLoanEditor editor;
        editor.returnCode = c.code;
        document::LoanCommands loanCommands(port, port, editor);
        FakeEditSheet sheet;
        document::ItemEditing editing(port, port, sheet);
        switch (c.flow) {
        case Flow::Lend:
            loanCommands.loanItem();
            break;
        case Flow::Return:
            loanCommands.returnItem();
            break;
        case Flow::ManualAdd: {
            editing.beginManualAdd();
            // Added after beginManualAdd(), so the insertion belongs to the add's group and a
            // cancel can take it back. The port must then point at the new comic, because the edit
            // that follows works on the selected item.
            auto* item = dynamic_cast<model::CBCollectible*>(
                DocumentHarness::addComic(*document->context(), QString()));
            port.current = item;
            ASSERT_TRUE(editing.editSelectedRootItems());
            // The edit window's own group inside the add's, as the edit session opens it.
            stack().beginMacro(u"Edit"_s);
            // The typed title sits in a macro nested in the add's group. It has to be closed
            // before the sheet ends, so that Cancel takes back the title and the insertion
            // together.
            item->setValueForKey(u"Title", u"Typed"_s);
            stack().endMacro();
            editing.didEndEditSheet(c.code);
            // After a cancel the added comic has been taken back, so the port returns to the one
            // that is there in either case.
            port.current = comic;
            break;
        }
        }
        // These hold for OK and Cancel alike: registration is off again, a cancelled flow cannot
        // be brought back by redo, and nothing is left unsaved.
        EXPECT_FALSE(undo().isRegistrationEnabled());
        EXPECT_FALSE(stack().canRedo());
        EXPECT_FALSE(document->context()->hasChanges()) << "the flow saves";

        reopen();
        EXPECT_EQ(loans(), c.loans);
        // Turned into the words of the table: empty when the comic has no last loan, as after a
        // confirmed return, "first" when the number is the remembered one, and "new" otherwise.
        const QString last = !lastLoan() ? QString()
                             : lastLoan()->valueForKey(u"UniqueID").toInt() == firstLoan
                                 ? u"first"_s
                                 : u"new"_s;
        EXPECT_EQ(last, QString::fromLatin1(c.lastLoan));
        model::Reflectable* first = nullptr;
        // Looked up in the history and not through LastLoan, since a return or a second lend moves
        // LastLoan away from it. The first loan must be found in every case, and only a confirmed
        // return gives it a valid date.
        for (model::Reflectable* loan : comic->valueForKey(u"LoanHistory").toObjects())
            if (loan->valueForKey(u"UniqueID").toInt() == firstLoan)
                first = loan;
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->valueForKey(u"ReturnDate").toDateTime().isValid(), c.returned);
        EXPECT_EQ(titles(), c.titles);
        // Closed here because the next case makes a package of its own and its open() replaces
        // this document.
        document->close();
    }
}

} // namespace
} // namespace cv::test
