// Save-time hooks, validation before a save, rolling a context back and refreshing one object.

#include "ContextHelpers.h"

#include "model/store/SqliteDatabase.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <functional>
#include <thread>

using namespace cv::model;
using namespace cv::standin;
using namespace cv::test;

namespace
{

// Counts the rows of the table directly, so pending changes of a context do not show. The table
// name becomes part of the SQL text as it stands.
qint64 rows(Store& store, const char* table)
{
    return store.mainConnection().scalar(
        QByteArray("SELECT count(*) FROM ").append(table).constData());
}

// Used on both the expected and the recorded hook calls, so the comparison covers which calls were
// made and how often, not their sequence.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// A saved collection: books A and B of publisher P1 with tag T1, A with stories s1 and s2,
// B with s3, and an unused publisher P2 and tag T2.
void seed(Context& c)
{
    Object* p1 = make(c, "Publisher", "DisplayName", QStringLiteral("P1"));
    make(c, "Publisher", "DisplayName", QStringLiteral("P2"));
    Object* t1 = make(c, "Tag", "DisplayName", QStringLiteral("T1"));
    make(c, "Tag", "DisplayName", QStringLiteral("T2"));
    for (const char* title : {"A", "B"}) {
        Object* book = make(c, "Book", "Title", QString::fromLatin1(title));
        put(*book, "Publisher", ref(p1));
        book->addToMany(*book->propertyNamed(u"Tags"), t1);
    }
    // The counter names the stories in the order of the owners, which gives s1 and s2 to A and s3
    // to B.
    int n = 0;
    for (const char* owner : {"A", "A", "B"}) {
        Object* story = make(c, "Story", "Title", QStringLiteral("s%1").arg(++n));
        put(*story, "Book", ref(fetchOne(c, "Book", "Title", QString::fromLatin1(owner))));
    }
    ASSERT_TRUE(c.save());
}

// Saves from another thread; `deliver` lets this thread's contexts merge the save at once.
void runBackground(StoreFixture& f, const std::function<void(Context&)>& work, bool deliver = true)
{
    // The context is created, used and destroyed on the worker thread. The join below ends the
    // thread before this function returns, so the captured references stay valid throughout.
    std::thread worker([&] {
        Context other(f.store(), f.mapping(), Context::Role::Background);
        work(other);
    });
    worker.join();
    // Runs the events waiting for this thread, through which its contexts learn of the save.
    // Without it they still hold the state from before, which the last part of the refresh test
    // needs.
    if (deliver)
        QCoreApplication::processEvents();
}

} // namespace

TEST(SaveHooks, CalledAroundTheTransactionAndOnlyAfterItCommitted)
{
    // A saved object gets a willSave and, after the commit, a didSave, while a deleted one gets
    // just didCommitDeletion. In the failing cases the expected list ends at willSave, since
    // nothing was committed.
    const struct {
        const char* name;
        // Makes the changes of the save; answers whether the save is meant to fail.
        std::function<bool(Context&, StoreFixture&, SaveHookLog&)> change;
        QStringList expected;
    } cases[] = {
        {"insert, update and delete",
         [](Context& c, StoreFixture&, SaveHookLog& log) {
             // The loop that attaches the log runs before the change, so a book made here has to
             // be given the log by hand or its calls would be missing.
             auto* fresh = dynamic_cast<Book*>(make(c, "Book", "Title", QStringLiteral("N")));
             fresh->m_hookLog = &log;
             put(*fetchOne(c, "Book", "Title", QStringLiteral("A")), "Price", 2.0);
             c.deleteObject(*fetchOne(c, "Book", "Title", QStringLiteral("B")));
             return false;
         },
         {"willSave A", "willSave N", "didSave A", "didSave N", "didCommitDeletion B"}},
        {"will-save may still change the object",
         [](Context& c, StoreFixture&, SaveHookLog& log) {
             // Has the hook give untitled books a title. The log then shows an empty title at
             // willSave and "Untitled" at didSave, which proves that the change was made between
             // the two.
             log.titleUntitled = true;
             auto* fresh = dynamic_cast<Book*>(make(c, "Book"));
             fresh->m_hookLog = &log;
             return false;
         },
         {"willSave ", "didSave Untitled"}},
        {"a deletion undone before the save",
         [](Context& c, StoreFixture& f, SaveHookLog&) {
             const size_t mark = f.undo().mark();
             c.deleteObject(*fetchOne(c, "Book", "Title", QStringLiteral("B")));
             f.undo().undoTo(mark);
             put(*fetchOne(c, "Book", "Title", QStringLiteral("A")), "Price", 3.0);
             return false;
         },
         // The revived book's links were put back, so it is saved too; its deletion never was.
         {"willSave A", "willSave B", "didSave A", "didSave B"}},
        {"a new object deleted before the save",
         [](Context& c, StoreFixture&, SaveHookLog& log) {
             auto* fresh = dynamic_cast<Book*>(make(c, "Book", "Title", QStringLiteral("N")));
             fresh->m_hookLog = &log;
             // The book was never stored, yet it still hears didCommitDeletion once the save is
             // done, and neither of the other two hooks.
             c.deleteObject(*fresh);
             return false;
         },
         {"didCommitDeletion N"}},
        {"a save the store refuses",
         [](Context& c, StoreFixture& f, SaveHookLog&) {
             // The trigger makes SQLite abort the deletion of B, so the save fails inside the
             // transaction. A has had its willSave by then, but neither didSave nor
             // didCommitDeletion may follow.
             f.store().mainConnection().exec("CREATE TRIGGER keep BEFORE DELETE ON book "
                                             "BEGIN SELECT RAISE(ABORT, 'kept'); END");
             put(*fetchOne(c, "Book", "Title", QStringLiteral("A")), "Price", 4.0);
             c.deleteObject(*fetchOne(c, "Book", "Title", QStringLiteral("B")));
             return true;
         },
         {"willSave A"}},
        {"a save refused by validation",
         [](Context& c, StoreFixture&, SaveHookLog& log) {
             // The refusal comes from the object's own check of its title. willSave A is expected
             // nonetheless, so the hook runs before the validation that stops the save.
             log.refusedTitle = QStringLiteral("A");
             put(*fetchOne(c, "Book", "Title", QStringLiteral("A")), "Price", 5.0);
             c.deleteObject(*fetchOne(c, "Book", "Title", QStringLiteral("B")));
             return true;
         },
         {"willSave A"}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        StoreFixture f;
        Context& c = f.main();
        seed(c);
        SaveHookLog log;
        // The log is attached after the seed was saved, so the calls of that first save do not
        // appear in it.
        for (Object* book : fetchAll(c, "Book"))
            dynamic_cast<Book*>(book)->m_hookLog = &log;
        const bool fails = tc.change(c, f, log);
        EXPECT_EQ(c.save(), !fails);
        EXPECT_EQ(sorted(log.calls), sorted(tc.expected));
        // A failed save must keep its changes pending so that it can be tried again, and a
        // successful one must leave none.
        EXPECT_EQ(c.hasChanges(), fails);
        // For this case the title set by the hook must also have reached the row, so it is looked
        // up after reopening.
        if (std::string_view(tc.name) == "will-save may still change the object") {
            f.reopen();
            EXPECT_NE(fetchOne(f.main(), "Book", "Title", QStringLiteral("Untitled")), nullptr);
        }
    }
}

// Each case makes one object invalid, checks that the save is refused as a whole with that object
// and key named, then mends the object and saves again.
TEST(Validation, ARefusedSaveNamesTheObjectAndKeyAndWritesNothing)
{
    const struct {
        const char* name;
        // Makes the refused change and answers the object at fault.
        std::function<Object*(Context&, SaveHookLog&)> change;
        const char* entity;
        const char* key;
        // Mends the object so that the save goes through.
        std::function<void(Context&, Object&)> mend;
    } cases[] = {
        {"a new story without its required book",
         [](Context& c, SaveHookLog&) { return make(c, "Story", "Title", QStringLiteral("o")); },
         "Story", "Book",
         [](Context& c, Object& o) {
             put(o, "Book", ref(fetchOne(c, "Book", "Title", QStringLiteral("A"))));
         }},
        {"a stored story taken off its book",
         [](Context& c, SaveHookLog&) {
             Object* s1 = fetchOne(c, "Story", "Title", QStringLiteral("s1"));
             // A nil value takes the stored story off its book, so a required relationship is
             // checked on updates and not just on new objects.
             put(*s1, "Book", Value());
             return s1;
         },
         "Story", "Book",
         [](Context& c, Object& o) {
             put(o, "Book", ref(fetchOne(c, "Book", "Title", QStringLiteral("B"))));
         }},
        {"a new link of the second entity without its book",
         [](Context& c, SaveHookLog&) { return make(c, "LocalLink"); }, "LocalLink", "Book",
         [](Context& c, Object& o) {
             put(o, "Book", ref(fetchOne(c, "Book", "Title", QStringLiteral("A"))));
         }},
        {"a person without a name", [](Context& c, SaveHookLog&) { return make(c, "Person"); },
         "Person", "DisplayName",
         [](Context&, Object& o) { put(o, "DisplayName", QStringLiteral("Ann")); }},
        {"refused by the object's own check",
         [](Context& c, SaveHookLog& log) {
             // The check refuses this exact title. The mend renames the book to "Good", which
             // lifts the refusal while the check itself stays in place.
             log.refusedTitle = QStringLiteral("Bad");
             auto* book = dynamic_cast<Book*>(make(c, "Book", "Title", QStringLiteral("Bad")));
             book->m_hookLog = &log;
             return book;
         },
         "Book", "Title", [](Context&, Object& o) { put(o, "Title", QStringLiteral("Good")); }},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        StoreFixture f;
        Context& c = f.main();
        seed(c);
        SaveHookLog log;
        Object* faulty = tc.change(c, log);
        ASSERT_NE(faulty, nullptr);
        // A valid edit in the same save shows that a refusal holds back everything: no row may
        // have price 7 after the refused save, and exactly one must have it once the object is
        // mended.
        put(*fetchOne(c, "Book", "Title", QStringLiteral("A")), "Price", 7.0); // an innocent edit
        // Counted after the change but before the save. A new story is not a row yet, so the
        // number must be the same after the refusal.
        const qint64 stories = rows(f.store(), "story");
        SaveError error;
        EXPECT_FALSE(c.save(&error));
        EXPECT_EQ(error.kind, SaveError::Kind::Validation);
        EXPECT_EQ(error.object, faulty->objectID());
        EXPECT_EQ(error.object.entity, QString::fromLatin1(tc.entity));
        EXPECT_EQ(error.key, QString::fromLatin1(tc.key));
        EXPECT_TRUE(error.message.startsWith(QString::fromLatin1(tc.entity)))
            << error.message.toStdString();
        // The overload that takes a string must report the same message. Calling it also shows
        // that a refused save can be repeated with the same outcome.
        QString text;
        EXPECT_FALSE(c.save(&text));
        EXPECT_EQ(text, error.message);
        // Nothing written, everything still pending.
        EXPECT_EQ(rows(f.store(), "story"), stories);
        EXPECT_EQ(f.store().mainConnection().scalar("SELECT count(*) FROM book WHERE Price = 7"),
                  0);
        EXPECT_TRUE(c.hasChanges());
        tc.mend(c, *faulty);
        ASSERT_TRUE(c.save(&error)) << error.message.toStdString();
        EXPECT_EQ(f.store().mainConnection().scalar("SELECT count(*) FROM book WHERE Price = 7"),
                  1);
    }
}

TEST(Rollback, DiscardsEveryUnsavedChange)
{
    for (const Context::Role role : {Context::Role::Main, Context::Role::Background}) {
        SCOPED_TRACE(role == Context::Role::Main ? "main" : "background");
        StoreFixture f;
        seed(f.main());
        // The main role uses the fixture's context. The background role needs one of its own,
        // which this pointer keeps alive until it is released before the store is reopened.
        std::unique_ptr<Context> own;
        if (role == Context::Role::Background)
            own = std::make_unique<Context>(f.store(), f.mapping(), role);
        Context& c = own ? *own : f.main();
        // Besides recording the state, this reads the relationships it prints, so the rollback has
        // to correct lists already in memory as well as plain values.
        const QString before = describeBooks(c);

        Object* a = fetchOne(c, "Book", "Title", QStringLiteral("A"));
        Object* b = fetchOne(c, "Book", "Title", QStringLiteral("B"));
        Object* p2 = fetchOne(c, "Publisher", "DisplayName", QStringLiteral("P2"));
        Object* t1 = fetchOne(c, "Tag", "DisplayName", QStringLiteral("T1"));
        Object* t2 = fetchOne(c, "Tag", "DisplayName", QStringLiteral("T2"));
        // The edits overlap on purpose. A changes its title, publisher and tags, takes s3 from B
        // and loses s1, while the new book N links to the existing P2 and T1, so those two must
        // also forget it on rollback.
        put(*a, "Title", QStringLiteral("A edited"));
        put(*a, "Publisher", ref(p2));
        a->removeFromMany(*a->propertyNamed(u"Tags"), t1);
        a->addToMany(*a->propertyNamed(u"Tags"), t2);
        put(*fetchOne(c, "Story", "Title", QStringLiteral("s3")), "Book", ref(a));
        Object* fresh = make(c, "Book", "Title", QStringLiteral("N"));
        put(*fresh, "Publisher", ref(p2));
        fresh->addToMany(*fresh->propertyNamed(u"Tags"), t1);
        put(*make(c, "Story", "Title", QStringLiteral("s4")), "Book", ref(fresh));
        // B is deleted after s3 has moved to A. The rollback must therefore bring back both the
        // book and the story's link to it.
        c.deleteObject(*b);
        c.deleteObject(*fetchOne(c, "Story", "Title", QStringLiteral("s1")));
        // Reports the edits so far before the observer is added, so that what it hears comes from
        // the rollback.
        c.processPendingChanges();
        ASSERT_NE(describeBooks(c), before);

        ChangeSet told;
        const ObserverHandle observing =
            c.addChangeObserver([&](const ChangeSet& changes) { told = changes; });
        // The id is copied first, because the rollback discards the new book and its pointer must
        // not be used afterwards.
        const ObjectId freshId = fresh->objectID();
        c.rollback();
        EXPECT_FALSE(c.hasChanges());
        EXPECT_EQ(describeBooks(c).toStdString(), before.toStdString());
        // The rollback is announced in reverse: the discarded new book as deleted, the revived B
        // as inserted with the same instance as before, and A as updated with its title among the
        // changed keys.
        EXPECT_NE(std::find(told.deleted.begin(), told.deleted.end(), freshId), told.deleted.end());
        EXPECT_NE(std::find(told.inserted.begin(), told.inserted.end(), b), told.inserted.end());
        EXPECT_TRUE(std::any_of(told.updated.begin(), told.updated.end(), [&](const auto& u) {
            return u.first == a && u.second.contains(QStringLiteral("Title"));
        }));
        // The context works on: a new change saves normally, and the store holds the old state
        // plus that change only.
        put(*a, "Price", 9.0);
        ASSERT_TRUE(c.save());
        // A context works on the fixture's store, so it must be gone before the store is reopened.
        own.reset();
        f.reopen();
        // The snapshot does not print prices, so it must match the old text exactly even though
        // A's price was saved. The price is checked by the count that follows.
        EXPECT_EQ(describeBooks(f.main()).toStdString(), before.toStdString());
        EXPECT_EQ(f.store().mainConnection().scalar("SELECT count(*) FROM book WHERE Price = 9"),
                  1);
    }
}

TEST(Refresh, BringsOneObjectBackToItsStoredState)
{
    for (const Context::Role role : {Context::Role::Main, Context::Role::Background}) {
        SCOPED_TRACE(role == Context::Role::Main ? "main" : "background");
        StoreFixture f;
        seed(f.main());
        std::unique_ptr<Context> own;
        if (role == Context::Role::Background)
            own = std::make_unique<Context>(f.store(), f.mapping(), role);
        Context& c = own ? *own : f.main();
        const QString before = describeBooks(c);

        // Unsaved changes of A on every kind of property, and one of B that must stay.
        Object* a = fetchOne(c, "Book", "Title", QStringLiteral("A"));
        Object* b = fetchOne(c, "Book", "Title", QStringLiteral("B"));
        put(*a, "Title", QStringLiteral("A edited"));
        put(*a, "Publisher", ref(fetchOne(c, "Publisher", "DisplayName", QStringLiteral("P2"))));
        a->addToMany(*a->propertyNamed(u"Tags"),
                     fetchOne(c, "Tag", "DisplayName", QStringLiteral("T2")));
        // This moves s3 from B to A. Refreshing A must give the story back to B, although B itself
        // is not refreshed.
        put(*fetchOne(c, "Story", "Title", QStringLiteral("s3")), "Book", ref(a));
        put(*b, "Price", 5.0);
        c.processPendingChanges();
        std::vector<std::pair<Object*, QSet<QString>>> told;
        const ObserverHandle observing =
            c.addChangeObserver([&](const ChangeSet& changes) { told = changes.updated; });

        EXPECT_TRUE(c.refresh(*a));
        // B's pending price does not disturb this comparison, since the snapshot prints no prices.
        // It is checked on its own below.
        EXPECT_EQ(describeBooks(c).toStdString(), before.toStdString());
        EXPECT_TRUE(std::any_of(told.begin(), told.end(), [&](const auto& u) {
            return u.first == a && u.second.contains(QStringLiteral("Title"));
        }));
        EXPECT_EQ(read(*b, "Price").toDouble(), 5.0);
        // After the refresh the price of B is what remains to be saved. The counts confirm that it
        // was written and that the discarded title of A was not.
        ASSERT_TRUE(c.save());
        EXPECT_EQ(f.store().mainConnection().scalar("SELECT count(*) FROM book WHERE Price = 5"),
                  1);
        EXPECT_EQ(f.store().mainConnection().scalar("SELECT count(*) FROM book WHERE Title = 'A'"),
                  1);

        // Another context saves a change of A while this one holds its own edit; the refresh
        // shows the saved row, not the local edit.
        put(*a, "Title", QStringLiteral("A local"));
        // The other context finds the book as "A", because the local title is not saved, and
        // stores "A there".
        runBackground(f, [](Context& other) {
            put(*fetchOne(other, "Book", "Title", QStringLiteral("A")), "Title",
                QStringLiteral("A there"));
            EXPECT_TRUE(other.save());
        });
        c.mergePendingSaves();
        // The merge keeps the unsaved local title over the saved one. The refresh after it gives
        // that edit up, and with it the last pending change.
        EXPECT_EQ(read(*a, "Title").toString(), QStringLiteral("A local"));
        EXPECT_TRUE(c.refresh(*a));
        EXPECT_EQ(read(*a, "Title").toString(), QStringLiteral("A there"));
        EXPECT_FALSE(c.hasChanges());

        // A row another context deleted, before the deletion is merged: the object goes as if
        // it had been.
        runBackground(
            f,
            [](Context& other) {
                other.deleteObject(*fetchOne(other, "Book", "Title", QStringLiteral("B")));
                EXPECT_TRUE(other.save());
            },
            false);
        // The row is gone although this context has not been told. The refresh finds that out
        // itself, answers false and removes the object, so b must not be used from here on.
        EXPECT_FALSE(c.refresh(*b));
        EXPECT_EQ(fetchOne(c, "Book", "Title", QStringLiteral("B")), nullptr);
        // Now the held-back news of the deletion arrives for a book that is already gone. It must
        // change nothing more, which leaves A as the one book.
        QCoreApplication::processEvents();
        EXPECT_EQ(fetchAll(c, "Book").size(), 1u);

        // A new object has no stored state to go back to.
        Object* fresh = make(c, "Book", "Title", QStringLiteral("N"));
        // Answers false as for the deleted row, but with another outcome: the new object stays in
        // the context and keeps its unsaved title.
        EXPECT_FALSE(c.refresh(*fresh));
        EXPECT_EQ(read(*fresh, "Title").toString(), QStringLiteral("N"));
    }
}
