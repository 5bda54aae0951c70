// Many rows at once between contexts. Merging another context's save into the main context:
// thousands of saved rows arrive at once (an import, a multiple edit made elsewhere), and the main
// context reads them in a few batched queries, ending exactly as the saving context left them.
// Linking a new record to a much-used person in a background context (an import's credits) does
// not read the person's other records, yet they are all there once the list is read.

#include "ContextHelpers.h"
#include "support/model/StatementCounter.h"

#include "model/store/SqliteDatabase.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace cv::test
{

TEST(ContextMerge, ManySavedRowsAreReadInAFewQueriesAndArriveAsSaved)
{
    // 700 rows: more than one batched query names, so the rows go in several.
    struct Case {
        const char* name;
        int inserted;
        int updated;
        int deleted;
    };
    const Case cases[] = {
        {"inserts", 700, 0, 0},
        {"updates", 0, 700, 0},
        {"deletions", 0, 0, 700},
        {"all three", 700, 300, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreFixture f;
        Context& main = f.main();
        for (int i = 0; i < c.updated + c.deleted; ++i)
            make(main, "Book", "Title", QStringLiteral("old %1").arg(i));
        ASSERT_TRUE(main.save());
        const std::vector<Object*> before = fetchAll(main, "Book");
        main.processPendingChanges();

        Context other(f.store(), f.mapping(), Context::Role::Background);
        const std::vector<Object*> stored = fetchAll(other, "Book");
        for (int i = 0; i < c.updated; ++i) {
            put(*stored[std::size_t(i)], "Title", QStringLiteral("new %1").arg(i));
            put(*stored[std::size_t(i)], "Pages", Value(qint64(i)));
        }
        for (int i = c.updated; i < c.updated + c.deleted; ++i)
            other.deleteObject(*stored[std::size_t(i)]);
        for (int i = 0; i < c.inserted; ++i)
            make(other, "Book", "Title", QStringLiteral("added %1").arg(i));
        ASSERT_TRUE(other.save());

        int inserted = 0;
        int updated = 0;
        int deleted = 0;
        const model::ObserverHandle observing =
            main.addChangeObserver([&](const model::ChangeSet& changes) {
                inserted += int(changes.inserted.size());
                updated += int(changes.updated.size());
                deleted += int(changes.deleted.size());
            });
        {
            const SelectCounter counter(f.store().mainConnection().handle());
            main.mergePendingSaves();
            EXPECT_LE(counter.selects(), 12);
        }
        EXPECT_EQ(inserted, c.inserted);
        EXPECT_EQ(updated, c.updated);
        EXPECT_EQ(deleted, c.deleted);

        QStringList titles;
        for (Object* book : fetchAll(main, "Book"))
            titles << read(*book, "Title").toString();
        QStringList expected;
        for (int i = 0; i < c.updated; ++i)
            expected << QStringLiteral("new %1").arg(i);
        for (int i = 0; i < c.inserted; ++i)
            expected << QStringLiteral("added %1").arg(i);
        EXPECT_EQ(titles, expected);
        if (c.updated > 0) {
            EXPECT_EQ(read(*before[std::size_t(c.updated - 1)], "Pages").toInt(), c.updated - 1);
        }
    }
}

TEST(ContextMerge, ANewRecordJoinsAnUnreadListWithoutReadingIt)
{
    StoreFixture f;
    Object* person = make(f.main(), "Person", "DisplayName", QStringLiteral("Ann"));
    for (int i = 0; i < 3; ++i) {
        Object* book = make(f.main(), "Book", "Title", QStringLiteral("book %1").arg(i));
        Object* credit = make(f.main(), "Credit");
        put(*credit, "Rank", Value(qint64(3 - i)));
        put(*credit, "Person", ref(person));
        put(*credit, "Book", ref(book));
    }
    ASSERT_TRUE(f.main().save());

    Context import(f.store(), f.mapping(), Context::Role::Background);
    Object* ann = fetchOne(import, "Person", "DisplayName", QStringLiteral("Ann"));
    ASSERT_NE(ann, nullptr);
    Object* book = make(import, "Book", "Title", QStringLiteral("new"));
    Object* credit = make(import, "Credit");
    put(*credit, "Rank", Value(qint64(0)));
    put(*credit, "Person", ref(ann));
    put(*credit, "Book", ref(book));
    // The person's stored records were not read for it.
    EXPECT_TRUE(ann->isFault(*ann->propertyNamed(u"Credits")));
    const auto titles = [](Object& owner) {
        QStringList books;
        for (Reflectable* c : read(owner, "Credits").toObjects())
            books << c->valueForKeyPath(u"Book.Title").toString();
        return books;
    };
    // Read in rank order, the unsaved record among the stored ones.
    const QStringList expected{QStringLiteral("new"), QStringLiteral("book 2"),
                               QStringLiteral("book 1"), QStringLiteral("book 0")};
    EXPECT_EQ(titles(*ann), expected);
    ASSERT_TRUE(import.save());
    Context later(f.store(), f.mapping(), Context::Role::Background);
    EXPECT_EQ(titles(*fetchOne(later, "Person", "DisplayName", QStringLiteral("Ann"))), expected);
}

} // namespace cv::test
