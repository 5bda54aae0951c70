// Deleting objects whose other side holds large lists: the lists not read yet stay unread, and
// read later they no longer hold the deleted objects.

#include "ContextHelpers.h"

#include "model/store/SqliteDatabase.h"

#include <gtest/gtest.h>

using namespace cv::model;
using namespace cv::test;

namespace
{

// Books 0..3 of publisher P with tag T, each with a credit of person Ann.
void seed(Context& c)
{
    Object* publisher = make(c, "Publisher", "DisplayName", QStringLiteral("P"));
    Object* tag = make(c, "Tag", "DisplayName", QStringLiteral("T"));
    Object* ann = make(c, "Person", "DisplayName", QStringLiteral("Ann"));
    for (int i = 0; i < 4; ++i) {
        Object* book = make(c, "Book", "Title", QStringLiteral("book %1").arg(i));
        put(*book, "Publisher", ref(publisher));
        book->addToMany(*book->propertyNamed(u"Tags"), tag);
        Object* credit = make(c, "Credit");
        put(*credit, "Rank", Value(qint64(i + 1)));
        put(*credit, "Person", ref(ann));
        put(*credit, "Book", ref(book));
    }
    ASSERT_TRUE(c.save());
}

QString creditedBooks(Object& person)
{
    QStringList books;
    for (Reflectable* credit : read(person, "Credits").toObjects())
        books << credit->valueForKeyPath(u"Book.Title").toString();
    books.sort();
    return books.join(QLatin1Char(','));
}

} // namespace

// Each list the deleted books are in: by the book's reference (Publisher), through a join table
// (Tag), and by a record deleted with the book (Person's credits).
TEST(ContextDelete, LeavesUnreadListsOfTheOtherSideUnreadAndTheyLackTheDeletedLater)
{
    struct Case {
        const char* entity;
        const char* list;
    };
    for (const Case& c :
         {Case{"Publisher", "Books"}, Case{"Tag", "Books"}, Case{"Person", "Credits"}}) {
        SCOPED_TRACE(c.entity);
        StoreFixture f;
        seed(f.main());
        f.reopen();
        f.undo().m_enabled = false; // a removal is not an undoable step
        Context& main = f.main();
        std::vector<Object*> books = fetchAll(main, "Book", "Title");
        ASSERT_EQ(books.size(), 4u);
        Object* owner = fetchAll(main, c.entity).front();
        const PropertyInfo& list = *owner->propertyNamed(QString::fromLatin1(c.list));
        ASSERT_TRUE(owner->isFault(list));
        main.deleteObject(*books[0]);
        main.deleteObject(*books[2]);
        EXPECT_TRUE(owner->isFault(list));
        // Read before the save, and after it.
        const auto members = [&] {
            return QString::fromLatin1(c.list) == u"Credits"
                       ? creditedBooks(*owner)
                       : texts(read(*owner, c.list).toObjects(), "Title");
        };
        EXPECT_EQ(members(), QStringLiteral("book 1,book 3"));
        ASSERT_TRUE(main.save());
        EXPECT_EQ(members(), QStringLiteral("book 1,book 3"));
        f.reopen();
        Object* reread = fetchAll(f.main(), c.entity).front();
        owner = reread;
        EXPECT_EQ(members(), QStringLiteral("book 1,book 3"));
    }
}

// A list already read loses the deleted object at once, and an undoable deletion takes it out
// of every list, read or not, so that undo puts it back.
TEST(ContextDelete, ReadListsAndUndoableDeletionsTakeTheObjectOutAtOnce)
{
    for (const bool undoable : {false, true}) {
        SCOPED_TRACE(undoable);
        StoreFixture f;
        seed(f.main());
        f.reopen();
        f.undo().m_enabled = undoable;
        Context& main = f.main();
        Object* publisher = fetchAll(main, "Publisher").front();
        EXPECT_EQ(texts(read(*publisher, "Books").toObjects(), "Title"),
                  QStringLiteral("book 0,book 1,book 2,book 3"));
        Object* tag = fetchAll(main, "Tag").front();
        const size_t mark = f.undo().mark();
        main.deleteObject(*fetchOne(main, "Book", "Title", QStringLiteral("book 1")));
        EXPECT_EQ(texts(read(*publisher, "Books").toObjects(), "Title"),
                  QStringLiteral("book 0,book 2,book 3"));
        EXPECT_EQ(tag->isFault(*tag->propertyNamed(u"Books")), !undoable);
        EXPECT_EQ(texts(read(*tag, "Books").toObjects(), "Title"),
                  QStringLiteral("book 0,book 2,book 3"));
        if (!undoable)
            continue;
        f.undo().undoTo(mark);
        EXPECT_EQ(texts(read(*publisher, "Books").toObjects(), "Title"),
                  QStringLiteral("book 0,book 1,book 2,book 3"));
        EXPECT_EQ(texts(read(*tag, "Books").toObjects(), "Title"),
                  QStringLiteral("book 0,book 1,book 2,book 3"));
    }
}

// Every credit of every book deleted by the books' lists while those are unread: each is heard
// of as deleted once, the books' lists read empty, and the person's list lacks them whether it
// was read before (its credits in memory) or not. Saved, the rows are gone; rolled back, every
// list reads its credits again from the store.
TEST(ContextDelete, EveryMemberOfUnreadListsDeletedByItsRowComesBackOnRollback)
{
    struct Case {
        bool personListRead;
        bool saved;
    };
    for (const Case& c : {Case{false, true}, Case{true, true}, Case{false, false},
                          Case{true, false}}) {
        SCOPED_TRACE(testing::Message() << "person's list read " << c.personListRead << ", saved "
                                        << c.saved);
        StoreFixture f;
        seed(f.main());
        f.reopen();
        f.undo().m_enabled = false;
        Context& main = f.main();
        std::vector<Object*> books = fetchAll(main, "Book", "Title");
        ASSERT_EQ(books.size(), 4u);
        Object* ann = fetchAll(main, "Person").front();
        if (c.personListRead)
            ASSERT_EQ(creditedBooks(*ann), QStringLiteral("book 0,book 1,book 2,book 3"));
        const PropertyInfo& credits = *books.front()->propertyNamed(u"Credits");
        ASSERT_TRUE(books.front()->isFault(credits));
        std::size_t deleted = 0;
        QSet<QString> changedBooks;
        const ObserverHandle observing = main.addChangeObserver([&](const ChangeSet& changes) {
            deleted += changes.deleted.size();
            for (const auto& [object, keys] : changes.updated)
                if (object->entityName() == u"Book" && keys.contains(QStringLiteral("Credits")))
                    changedBooks << read(*object, "Title").toString();
        });
        main.deleteAllMembersForGood(books, credits);
        main.processPendingChanges();
        EXPECT_EQ(deleted, 4u);
        EXPECT_EQ(changedBooks.size(), 4);
        for (Object* book : books)
            EXPECT_TRUE(read(*book, "Credits").toObjects().isEmpty());
        EXPECT_EQ(creditedBooks(*ann), QString());
        if (c.saved) {
            ASSERT_TRUE(main.save());
            EXPECT_EQ(f.store().mainConnection().scalar("SELECT count(*) FROM credit"), 0);
            EXPECT_EQ(creditedBooks(*ann), QString());
        } else {
            main.rollback();
            EXPECT_FALSE(main.hasChanges());
            for (Object* book : books)
                EXPECT_EQ(read(*book, "Credits").toObjects().size(), 1);
            EXPECT_EQ(creditedBooks(*ann), QStringLiteral("book 0,book 1,book 2,book 3"));
        }
        f.reopen();
        EXPECT_EQ(creditedBooks(*fetchAll(f.main(), "Person").front()),
                  c.saved ? QString() : QStringLiteral("book 0,book 1,book 2,book 3"));
    }
}
