// A comic that leaves the database while the list shows and selects it, by a way other than the
// list's own Remove command: the list, its selection, the folders and the cover views let go of
// it before anything reads it, and what the user does next works on the comics that are left.

#include "DocumentWindowFixture.h"
#include "document/CBComicDocument.h"
#include "document/DocumentUndoStack.h"
#include "folders/CBFolder.h"
#include "foundation/ThreadHandoff.h"
#include "mainwindow/folders/FolderPanelController.h"
#include "mainwindow/list/SelectionController.h"
#include "mainwindow/widgets/list/ItemListView.h"
#include "model/core/Object.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/CBItem.h"
#include "model/store/Context.h"

#include <QHeaderView>
#include <QThread>
#include <QUndoStack>

#include <functional>

using namespace Qt::StringLiterals;

namespace cv::app
{
namespace
{

class DeletedWhileShownWindowTest : public DocumentWindowFixture
{
protected:
    model::Context& context() const { return *session.context(); }

    qsizetype storedComics() const { return context().fetch({u"Comic"_s}).objects.size(); }

    // The row of the comic with this id; -1 when the list has none. Only live rows are read.
    int rowOfId(const model::ObjectId& id) const
    {
        for (int row = 0; row < listModel().rowCount(); ++row) {
            const auto* object = dynamic_cast<const model::Object*>(listModel().objectAt(row));
            if (object && object->objectID() == id)
                return row;
        }
        return -1;
    }

    // What a user does next: the list repaints, sorts by a column, selects another row and
    // another folder. Each step reads the rows that are shown.
    void useTheListAgain()
    {
        mainwindow::ItemListView& view = *lists().listView();
        view.viewport()->repaint();
        QHeaderView& header = *view.header();
        const int section = header.logicalIndexAt(0) == 0 ? 1 : 0;
        QTest::mouseClick(header.viewport(), Qt::LeftButton, {},
                          QPoint(header.sectionViewportPosition(section) + 4, header.height() / 2));
        view.viewport()->repaint();
        lists().selection().selectItemByIdx(0);
        view.viewport()->repaint();
        lists().folders().selectFolder(lists().folders().root());
        ASSERT_TRUE(QTest::qWaitFor([&] { return listModel().rowCount() > 0; }, 10000));
        lists().selection().selectItemByIdx(listModel().rowCount() - 1);
        view.viewport()->repaint();
    }
};

// A save of a background context on a worker thread, merged into the window's context.
void deleteOnWorker(model::Context& main, const model::ObjectId& id)
{
    bool deleted = false;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        model::Context background(main.store(), main.mapping(), model::Context::Role::Background);
        if (model::Object* object = background.objectWithID(id)) {
            background.deleteObject(*object);
            deleted = background.save();
        }
        // Qt's wait for the thread's end is invisible to the thread sanitizer.
        CV_HANDOFF_SEND(&deleted);
    }));
    worker->start();
    ASSERT_TRUE(worker->wait(30000));
    CV_HANDOFF_RECEIVE(&deleted);
    ASSERT_TRUE(deleted);
}

// The comic that goes: the first one shown, or one the test makes and shows first.
enum class Made { No, Unsaved, SavedInAnUndoStep };

struct Removal {
    const char* name;
    Made made;
    std::function<void(model::Context&, model::Object&, QUndoStack&)> remove;
};

TEST_F(DeletedWhileShownWindowTest, TheListLetsGoOfAComicThatLeavesTheDatabase)
{
    const Removal removals[] = {
        {"deleted and saved in the window's context", Made::No,
         [](model::Context& context, model::Object& comic, QUndoStack&) {
             context.deleteObject(comic);
             ASSERT_TRUE(context.save());
         }},
        {"deleted by a save merged from a worker thread", Made::No,
         [](model::Context& context, model::Object& comic, QUndoStack&) {
             deleteOnWorker(context, comic.objectID());
         }},
        {"an unsaved new comic rolled back", Made::Unsaved,
         [](model::Context& context, model::Object&, QUndoStack&) { context.rollback(); }},
        {"a saved new comic's insert undone", Made::SavedInAnUndoStep,
         [](model::Context& context, model::Object&, QUndoStack& history) {
             ASSERT_TRUE(history.canUndo());
             history.undo();
             ASSERT_TRUE(context.save());
         }},
    };
    writeExample();
    for (const Removal& removal : removals) {
        SCOPED_TRACE(removal.name);
        openPackage();
        if (removal.made != Made::No) {
            document::DocumentUndoStack& undo = session.document()->undoStack();
            const bool undoable = removal.made == Made::SavedInAnUndoStep;
            undo.setRegistrationEnabled(undoable);
            undo.beginGroup();
            auto* made = dynamic_cast<model::CBCollectible*>(
                model::CBItem::newObjectWithEntityName(u"Comic"_s, context()));
            ASSERT_NE(made, nullptr);
            made->autoSetUniqueID();
            undo.endGroup();
            undo.setRegistrationEnabled(false);
            if (undoable) {
                ASSERT_TRUE(context().save());
            }
            context().processPendingChanges();
            lists().reloadOutlineView();
            ASSERT_TRUE(QTest::qWaitFor([&] { return listModel().rowCount() > 0; }, 10000));
            lists().folders().selectFolder(lists().folders().root());
            ASSERT_TRUE(QTest::qWaitFor([&] { return rowOfId(made->objectID()) >= 0; }, 10000));
            lists().selection().setSelectedObjects({made});
        }
        const model::ObjectList selected = lists().selection().selectedItems();
        ASSERT_EQ(selected.size(), 1);
        auto* comic = dynamic_cast<model::Object*>(selected.first());
        ASSERT_NE(comic, nullptr);
        const model::ObjectId id = comic->objectID();
        const qsizetype before = storedComics();
        lists().collectiblesForImages();

        removal.remove(context(), *comic, session.document()->undoStack().stack());
        // A merge arrives on the window's event loop.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return context().objectWithID(id) == nullptr && listModel().rowCount() > 0; },
            10000));
        ASSERT_NO_FATAL_FAILURE(useTheListAgain());

        EXPECT_EQ(rowOfId(id), -1);
        EXPECT_EQ(storedComics(), before - 1);
        EXPECT_EQ(lists().totalItemCount(), storedComics());
        for (const model::Reflectable* shown : lists().collectiblesForImages()) {
            const auto* object = dynamic_cast<const model::Object*>(shown);
            EXPECT_FALSE(object && object->objectID() == id);
        }
        session.closeDocument();
    }
}

} // namespace
} // namespace cv::app
