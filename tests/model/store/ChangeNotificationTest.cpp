// What a context's change observers hear: derived keys named with the keys they follow, and
// nothing once the observer's registration has ended.

#include "StoreFixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <optional>
#include <thread>
#include <vector>

using namespace cv::model;
using namespace cv::standin;
using cv::test::StoreFixture;

namespace
{

QSet<QString> updatedKeys(const ChangeSet& changes, const Object* object)
{
    for (const auto& [o, keys] : changes.updated)
        if (o == object)
            return keys;
    return {};
}

Book* savedBook(StoreFixture& f)
{
    Context& main = f.main();
    auto* book = dynamic_cast<Book*>(main.insertNewObject(QStringLiteral("Book")));
    book->setValueForKey(u"UniqueID", main.nextUniqueID(*book));
    book->setValueForKey(u"Title", QStringLiteral("Harbor"));
    EXPECT_TRUE(main.save());
    main.processPendingChanges();
    return book;
}

} // namespace

TEST(ChangeNotification, DerivedKeysAreReportedWithTheKeysTheyFollow)
{
    struct Case {
        const char* key;
        Value value;
        QSet<QString> expected;
    };
    const Case cases[] = {
        {"Title", QStringLiteral("Noir"), {QStringLiteral("Title"), QStringLiteral("label")}},
        {"Pages", Value(qint64(120)), {QStringLiteral("Pages"), QStringLiteral("label")}},
        {"Price", 2.5, {QStringLiteral("Price")}},
    };
    for (const Case& c : cases) {
        StoreFixture f;
        Book* book = savedBook(f);
        std::optional<ChangeSet> seen;
        const ObserverHandle observing =
            f.main().addChangeObserver([&](const ChangeSet& changes) { seen = changes; });
        book->setValueForKey(QString::fromLatin1(c.key), c.value);
        f.main().processPendingChanges();
        ASSERT_TRUE(seen) << c.key;
        EXPECT_EQ(updatedKeys(*seen, book), c.expected) << c.key;
    }
}

TEST(ChangeNotification, MergedChangesNameDerivedKeysToo)
{
    StoreFixture f;
    Book* book = savedBook(f);
    std::optional<ChangeSet> seen;
    const ObserverHandle observing =
        f.main().addChangeObserver([&](const ChangeSet& changes) { seen = changes; });
    std::thread worker([&] {
        Context background(f.store(), f.mapping(), Context::Role::Background);
        Object* there = background.objectWithID(book->objectID());
        ASSERT_NE(there, nullptr);
        there->setValueForKey(u"Pages", Value(qint64(64)));
        EXPECT_TRUE(background.save());
    });
    worker.join();
    QCoreApplication::processEvents();
    f.main().mergePendingSaves();
    f.main().processPendingChanges();
    ASSERT_TRUE(seen);
    EXPECT_TRUE(updatedKeys(*seen, book).contains(QStringLiteral("label")));
    EXPECT_EQ(book->label(), u"Harbor (64 pages)");
}

// An edit of many objects changes them in rounds (a value, then each one's search text, then its
// edit date), not always in the same order: each object is still reported once, with every key
// any round changed on it.
TEST(ChangeNotification, ChangesMadeInRoundsAreReportedOnceForEachObject)
{
    StoreFixture f;
    std::vector<Book*> books;
    for (int i = 0; i < 6; ++i)
        books.push_back(savedBook(f));
    std::optional<ChangeSet> seen;
    const ObserverHandle observing =
        f.main().addChangeObserver([&](const ChangeSet& changes) { seen = changes; });
    for (Book* book : books)
        book->setValueForKey(u"Price", 4.5);
    for (Book* book : books)
        book->setValueForKey(u"Pages", Value(qint64(32)));
    // Backwards, and every other one skipped, so that no object follows the one before it.
    for (auto book = books.rbegin(); book != books.rend(); book += 2)
        book[0]->setValueForKey(u"Title", QStringLiteral("Tide"));
    f.main().processPendingChanges();
    ASSERT_TRUE(seen);
    ASSERT_EQ(seen->updated.size(), books.size());
    for (std::size_t i = 0; i < books.size(); ++i) {
        QSet<QString> expected{QStringLiteral("Price"), QStringLiteral("Pages"),
                               QStringLiteral("label")};
        if (i % 2 == 1)
            expected.insert(QStringLiteral("Title"));
        EXPECT_EQ(updatedKeys(*seen, books[i]), expected) << i;
    }
}

// A new object deleted before any save goes when the context next saves: observers that heard of
// its insert hear of its deletion, while one made and deleted within a batch is never mentioned.
TEST(ChangeNotification, ANewObjectDeletedAfterItsInsertWasReportedIsReportedDeleted)
{
    for (const bool reportedFirst : {true, false}) {
        SCOPED_TRACE(reportedFirst ? "insert reported" : "same batch");
        StoreFixture f;
        Context& main = f.main();
        std::vector<ChangeSet> seen;
        const ObserverHandle observing =
            main.addChangeObserver([&](const ChangeSet& changes) { seen.push_back(changes); });
        Object* book = main.insertNewObject(QStringLiteral("Book"));
        const ObjectId id = book->objectID();
        if (reportedFirst)
            main.processPendingChanges();
        main.deleteObject(*book);
        main.processPendingChanges();
        std::vector<ObjectId> deleted;
        for (const ChangeSet& changes : seen)
            deleted.insert(deleted.end(), changes.deleted.begin(), changes.deleted.end());
        EXPECT_EQ(deleted, reportedFirst ? std::vector<ObjectId>{id} : std::vector<ObjectId>{});
        EXPECT_TRUE(main.save());
    }
}

TEST(ChangeNotification, AnEndedRegistrationIsNeverCalled)
{
    StoreFixture f;
    Book* book = savedBook(f);
    int kept = 0;
    int dropped = 0;
    int selfEnding = 0;
    const ObserverHandle keep = f.main().addChangeObserver([&](const ChangeSet&) { ++kept; });
    ObserverHandle ending;
    ending = f.main().addChangeObserver([&](const ChangeSet&) {
        ++selfEnding;
        ending.reset(); // ends itself while being called
    });
    {
        // The owner (a closed window) goes, and its handle with it.
        const ObserverHandle gone =
            f.main().addChangeObserver([&](const ChangeSet&) { ++dropped; });
    }
    for (const char* title : {"One", "Two"}) {
        book->setValueForKey(u"Title", QString::fromLatin1(title));
        f.main().processPendingChanges();
    }
    EXPECT_EQ(kept, 2);
    EXPECT_EQ(selfEnding, 1);
    EXPECT_EQ(dropped, 0);
    EXPECT_FALSE(ending.isActive());
}

TEST(ChangeNotification, AHandleMayOutliveItsContext)
{
    StoreFixture f;
    ObserverHandle outliving = f.main().addChangeObserver([](const ChangeSet&) {});
    EXPECT_TRUE(outliving.isActive());
    f.close();
    EXPECT_FALSE(outliving.isActive());
    outliving.reset(); // harmless: the context is gone
    ObserverHandle moved = std::move(outliving);
    EXPECT_FALSE(moved.isActive());
}
