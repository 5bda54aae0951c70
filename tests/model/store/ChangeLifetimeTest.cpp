// Every object a change observer is handed is alive while it is called: views read each inserted
// and updated object they are told of, whatever freed it (a save of its deletion, an undo of its
// insert, a rollback, a merged deletion of another thread). The address-sanitized build turns a
// freed object handed over here into a report.

#include "StoreFixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <functional>
#include <thread>

using namespace cv::model;
using namespace cv::standin;
using cv::test::StoreFixture;

namespace
{

// Reads what a list or details view reads of every object it is told of.
struct ReadingObserver {
    // Lets a case fail if its observer was never handed an object, since it would then have proved
    // nothing.
    int objectsRead = 0;
    QStringList titles;

    // Deleted objects are reported as ids, not pointers, so only the inserted and updated ones can
    // be read.
    void operator()(const ChangeSet& changes)
    {
        const auto read = [this](const Object* object) {
            ++objectsRead;
            // The cast already reads the object, so a freed one is touched even when it is no
            // book; label() then goes on to the book's own values.
            if (const auto* book = dynamic_cast<const Book*>(object))
                titles << book->label();
            else
                titles << object->objectID().entity;
        };
        for (const Object* object : changes.inserted)
            read(object);
        for (const auto& [object, keys] : changes.updated)
            read(object);
    }
};

// Leaves the book and its publisher unsaved and unreported, so a case chooses for itself when
// observers hear of them. The publisher gives the observer an object that is not a Book.
Book* newBook(Context& context, const QString& title)
{
    auto* book = dynamic_cast<Book*>(context.insertNewObject(QStringLiteral("Book")));
    book->setValueForKey(u"UniqueID", context.nextUniqueID(*book));
    book->setValueForKey(u"Title", title);
    auto* publisher = context.insertNewObject(QStringLiteral("Publisher"));
    publisher->setValueForKey(u"UniqueID", context.nextUniqueID(*publisher));
    publisher->setValueForKey(u"DisplayName", QStringLiteral("Harbor Press"));
    book->setValueForKey(u"Publisher", Value(static_cast<Reflectable*>(publisher)));
    return book;
}

// A saved book with a publisher and a story, its insert already reported.
Book* savedBook(StoreFixture& f)
{
    Book* book = newBook(f.main(), QStringLiteral("Harbor"));
    auto* story = f.main().insertNewObject(QStringLiteral("Story"));
    story->setValueForKey(u"UniqueID", f.main().nextUniqueID(*story));
    story->setValueForKey(u"Book", Value(static_cast<Reflectable*>(book)));
    EXPECT_TRUE(f.main().save());
    // Delivers the inserts now, so that what a case does next is reported as a batch of its own.
    f.main().processPendingChanges();
    return book;
}

// The object is passed by id because the worker has to load its own copy: objects belong to the
// context that made them.
void deleteInOtherThread(StoreFixture& f, const ObjectId& id)
{
    std::thread worker([&] {
        Context background(f.store(), f.mapping(), Context::Role::Background);
        Object* there = background.objectWithID(id);
        ASSERT_NE(there, nullptr);
        background.deleteObject(*there);
        EXPECT_TRUE(background.save());
    });
    // Waiting for the worker makes sure that its save is finished before the main context merges
    // it.
    worker.join();
    QCoreApplication::processEvents();
    // The merge is what brings the other thread's deletion to the object that the main context
    // still holds.
    f.main().mergePendingSaves();
}

} // namespace

TEST(ChangeLifetime, ObserversAreHandedOnlyLiveObjects)
{
    struct Case {
        const char* name;
        std::function<void(StoreFixture&)> steps;
    };
    const Case cases[] = {
        {"saved book edited, deleted and saved",
         [](StoreFixture& f) {
             Book* book = savedBook(f);
             book->setValueForKey(u"Title", QStringLiteral("Noir"));
             // No report comes between edit and deletion, so the book is both changed and deleted
             // when the save frees it.
             f.main().deleteObject(*book);
             EXPECT_TRUE(f.main().save());
         }},
        {"saved book deleted, reported, then saved",
         [](StoreFixture& f) {
             Book* book = savedBook(f);
             f.main().deleteObject(*book);
             // Here observers hear of the deletion before the save carries it out, so the save
             // must not bring the book up again as a live object.
             f.main().processPendingChanges();
             EXPECT_TRUE(f.main().save());
         }},
        {"new book reported, edited, deleted and saved",
         [](StoreFixture& f) {
             Book* book = newBook(f.main(), QStringLiteral("Fresh"));
             // Once the insert is reported, observers know a book that was never stored; the edit
             // after it is still waiting when the book is deleted.
             f.main().processPendingChanges();
             book->setValueForKey(u"Title", QStringLiteral("Fresher"));
             f.main().deleteObject(*book);
             EXPECT_TRUE(f.main().save());
         }},
        {"new book reported, then its insert undone",
         [](StoreFixture& f) {
             // Taken before the insert, so undoing to it takes away the book and its publisher and
             // not just the last edit.
             const size_t mark = f.undo().mark();
             Book* book = newBook(f.main(), QStringLiteral("Fresh"));
             f.main().processPendingChanges();
             book->setValueForKey(u"Title", QStringLiteral("Fresher"));
             f.undo().undoTo(mark);
             // The edit was still unreported when undo removed the book, so this delivery has to
             // cope with a change to an object whose insert is gone.
             f.main().processPendingChanges();
             f.undo().redo();
             EXPECT_TRUE(f.main().save());
         }},
        {"saved book deleted, undone and redone",
         [](StoreFixture& f) {
             Book* book = savedBook(f);
             // Taken after the setup, so that undoing reverts the deletion and leaves the saved
             // book in place.
             const size_t mark = f.undo().mark();
             f.main().deleteObject(*book);
             f.main().processPendingChanges();
             f.undo().undoTo(mark);
             f.main().processPendingChanges();
             f.undo().redo();
             EXPECT_TRUE(f.main().save());
         }},
        {"new and deleted books rolled back",
         [](StoreFixture& f) {
             Book* saved = savedBook(f);
             Book* fresh = newBook(f.main(), QStringLiteral("Fresh"));
             f.main().processPendingChanges();
             fresh->setValueForKey(u"Title", QStringLiteral("Fresher"));
             f.main().deleteObject(*fresh);
             saved->setValueForKey(u"Title", QStringLiteral("Noir"));
             f.main().deleteObject(*saved);
             // Both books carry an unreported edit and a deletion, but rollback treats them
             // differently: the saved one has a stored state to return to, the fresh one has none.
             f.main().rollback();
             EXPECT_TRUE(f.main().save());
         }},
        {"edited book deleted by another thread",
         [](StoreFixture& f) {
             Book* book = savedBook(f);
             const ObjectId id = book->objectID();
             // The edit is not saved, so the main context has a pending change for a book that the
             // merge then deletes.
             book->setValueForKey(u"Title", QStringLiteral("Noir"));
             deleteInOtherThread(f, id);
             f.main().processPendingChanges();
             EXPECT_TRUE(f.main().save());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreFixture f;
        ReadingObserver reader;
        // std::ref keeps the counts in this reader, where a copy would take them away. The handle
        // is declared last and so goes first, ending the registration while reader and store still
        // exist.
        const ObserverHandle observing = f.main().addChangeObserver(std::ref(reader));
        c.steps(f);
        // Delivers whatever the last step left waiting, so that those objects are read too.
        f.main().processPendingChanges();
        EXPECT_GT(reader.objectsRead, 0);
    }
}
