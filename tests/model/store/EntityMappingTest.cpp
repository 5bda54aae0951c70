// One class standing for several entities, references to deleted objects, declared indexes.

#include "ContextHelpers.h"

#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteStatement.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <functional>
#include <thread>

using namespace cv::model;
using namespace cv::test;

namespace
{

// Runs `work` on a background context of its own thread, then merges its save into main.
void inBackground(StoreFixture& f, const std::function<void(Context&)>& work)
{
    std::thread worker([&] {
        Context background(f.store(), f.mapping(), Context::Role::Background);
        work(background);
    });
    worker.join();
    QCoreApplication::processEvents();
    f.main().mergePendingSaves();
}

Object* link(Context& c, const char* entity, Object* book, const QString& url)
{
    Object* l = make(c, entity, "Url", url);
    put(*l, "Book", ref(book));
    return l;
}

QString linkRows(Store& store)
{
    SqliteStatement rows(store.mainConnection(),
                         QStringLiteral("SELECT entity, UniqueID, Url FROM link ORDER BY id"));
    QStringList out;
    while (rows.step())
        out << QStringLiteral("%1 %2 %3").arg(rows.text(0)).arg(rows.int64(1)).arg(rows.text(2));
    return out.join(QLatin1Char(';'));
}

} // namespace

TEST(EntityMapping, EachEntityOfASharedClassHasItsOwnRowsAndNumbers)
{
    StoreFixture f;
    {
        Context& c = f.main();
        Object* book = make(c, "Book", "Title", QStringLiteral("B"));
        Object* a = link(c, "OnlineLink", book, QStringLiteral("http://a"));
        Object* b = link(c, "OnlineLink", book, QStringLiteral("http://b"));
        Object* local = link(c, "LocalLink", book, QStringLiteral("file:/c"));
        EXPECT_EQ(a->entityName(), QStringLiteral("OnlineLink"));
        EXPECT_EQ(local->entityName(), QStringLiteral("LocalLink"));
        EXPECT_EQ(read(*b, "UniqueID").toInt(), 2);
        EXPECT_EQ(read(*local, "UniqueID").toInt(), 1); // a sequence of its own
        EXPECT_EQ(texts(read(*book, "OnlineLinks").toObjects(), "Url"),
                  QStringLiteral("http://a,http://b"));
        EXPECT_EQ(texts(read(*book, "LocalLinks").toObjects(), "Url"), QStringLiteral("file:/c"));
        ASSERT_TRUE(c.save());
    }
    EXPECT_EQ(linkRows(f.store()),
              QStringLiteral("OnlineLink 1 http://a;OnlineLink 2 http://b;LocalLink 1 file:/c"));
    {
        // An object of the sibling entity is no member of the other entity's relationship.
        Context& c = f.main();
        Object* book = fetchAll(c, "Book").at(0);
        Object* local = fetchAll(c, "LocalLink").at(0);
        book->addToMany(*book->propertyNamed(u"OnlineLinks"), local);
        EXPECT_EQ(read(*book, "OnlineLinks").count(), 2);
        EXPECT_FALSE(c.hasChanges());
    }

    // Read back after reopening, by the main context (whole tables) and a background one (rows
    // on demand, relationships through the foreign key of the shared table).
    f.reopen();
    Context background(f.store(), f.mapping(), Context::Role::Background);
    for (Context* c : {&f.main(), &background}) {
        SCOPED_TRACE(c == &background ? "background" : "main");
        EXPECT_EQ(texts(fetchAll(*c, "OnlineLink"), "Url"), QStringLiteral("http://a,http://b"));
        EXPECT_EQ(fetchAll(*c, "LocalLink").size(), 1u);
        EXPECT_EQ(c->count({QStringLiteral("OnlineLink"), Predicate(), {}, 0, true}), 2);
        EXPECT_EQ(c->count({QStringLiteral("LocalLink"), Predicate(), {}, 0, true}), 1);
        Object* book = fetchAll(*c, "Book").at(0);
        EXPECT_EQ(texts(read(*book, "OnlineLinks").toObjects(), "Url"),
                  QStringLiteral("http://a,http://b"));
        EXPECT_EQ(texts(read(*book, "LocalLinks").toObjects(), "Url"), QStringLiteral("file:/c"));
        EXPECT_EQ(fetchAll(*c, "LocalLink").at(0)->entityName(), QStringLiteral("LocalLink"));
    }

    // Deleting one entity's object leaves the other's alone; numbers are never given again.
    Context& c = f.main();
    c.deleteObject(*fetchOne(c, "OnlineLink", "Url", QStringLiteral("http://b")));
    ASSERT_TRUE(c.save());
    EXPECT_EQ(read(*make(c, "OnlineLink"), "UniqueID").toInt(), 3);
    EXPECT_EQ(read(*make(c, "LocalLink"), "UniqueID").toInt(), 2);
    c.rollback();

    // Another context's insert of one entity is merged as that entity.
    inBackground(f, [](Context& bc) {
        Object* book = fetchAll(bc, "Book").at(0);
        Object* l = link(bc, "LocalLink", book, QStringLiteral("file:/d"));
        EXPECT_EQ(read(*l, "UniqueID").toInt(), 3); // 2 was given (and dropped) in main
        EXPECT_TRUE(bc.save());
    });
    EXPECT_EQ(fetchAll(c, "LocalLink").size(), 2u);
    EXPECT_EQ(fetchAll(c, "OnlineLink").size(), 1u);
    Object* book = fetchAll(c, "Book").at(0);
    EXPECT_EQ(texts(read(*book, "LocalLinks").toObjects(), "Url"),
              QStringLiteral("file:/c,file:/d"));
    EXPECT_EQ(texts(read(*book, "OnlineLinks").toObjects(), "Url"), QStringLiteral("http://a"));
    // Deleting the book takes both entities' links.
    c.deleteObject(*book);
    ASSERT_TRUE(c.save());
    EXPECT_EQ(linkRows(f.store()), QString());
}

TEST(EntityMapping, HoldersOfADeletedObjectReadNil)
{
    // The holders are loaded while the deleted object's own side of the relationship is not,
    // so only the holders know of the link.
    enum class Path { SaveInMain, SaveInBackground, MergeIntoMain, MergeIntoBackground };
    const struct {
        const char* name;
        Path path;
        const char* entity; // of the deleted object
    } cases[] = {
        {"to-one, deleted and saved in main", Path::SaveInMain, "Publisher"},
        {"to-one, deleted and saved in a background context", Path::SaveInBackground, "Publisher"},
        {"to-one, deletion merged into main", Path::MergeIntoMain, "Publisher"},
        {"to-one, deletion merged into a background context", Path::MergeIntoBackground,
         "Publisher"},
        {"many-to-many, deletion merged into main", Path::MergeIntoMain, "Tag"},
        {"many-to-many, deletion merged into a background context", Path::MergeIntoBackground,
         "Tag"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        StoreFixture f;
        {
            Context& c = f.main();
            Object* pub = make(c, "Publisher", "DisplayName", QStringLiteral("P"));
            Object* tag = make(c, "Tag", "DisplayName", QStringLiteral("T"));
            for (const char* title : {"A", "B"}) {
                Object* book = make(c, "Book", "Title", QString::fromLatin1(title));
                put(*book, "Publisher", ref(pub));
                book->addToMany(*book->propertyNamed(u"Tags"), tag);
            }
            ASSERT_TRUE(c.save());
        }
        f.reopen();
        const bool tag = std::string_view(tc.entity) == "Tag";
        auto holders = [&](Context& c) {
            std::vector<Object*> books = fetchAll(c, "Book");
            for (Object* book : books) // loads the books' side only
                (void)read(*book, tag ? "Tags" : "Publisher");
            return books;
        };
        auto deleteIt = [&](Context& c) {
            c.deleteObject(*fetchAll(c, tc.entity).at(0));
            EXPECT_TRUE(c.save());
        };
        std::vector<Object*> books;
        std::unique_ptr<Context> background;
        switch (tc.path) {
        case Path::SaveInMain:
            books = holders(f.main());
            deleteIt(f.main());
            break;
        case Path::SaveInBackground:
            background =
                std::make_unique<Context>(f.store(), f.mapping(), Context::Role::Background);
            books = holders(*background);
            deleteIt(*background);
            break;
        case Path::MergeIntoMain:
            books = holders(f.main());
            inBackground(f, deleteIt);
            break;
        case Path::MergeIntoBackground:
            background =
                std::make_unique<Context>(f.store(), f.mapping(), Context::Role::Background);
            books = holders(*background);
            deleteIt(f.main());
            background->mergePendingSaves();
            break;
        }
        ASSERT_EQ(books.size(), 2u);
        for (Object* book : books) {
            if (tag) {
                EXPECT_EQ(read(*book, "Tags").count(), 0);
            } else {
                EXPECT_TRUE(read(*book, "Publisher").isNil());
                EXPECT_TRUE(book->valueForKeyPath(u"Publisher.DisplayName").isNil());
            }
        }
        if (background)
            background->processPendingChanges();
        f.main().processPendingChanges();
        for (Object* book : books) // still nil once the deleted object is freed
            EXPECT_TRUE(book->valueForKeyPath(tag ? u"Tags.DisplayName" : u"Publisher.DisplayName")
                            .toObjects()
                            .isEmpty());
    }
}

TEST(EntityMapping, DeclaredIndexesAreCreatedAndAccepted)
{
    StoreFixture f;
    auto index = [&] {
        SqliteStatement sql(f.store().mainConnection(),
                            QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' "
                                           "AND tbl_name = 'link' AND sql LIKE '%Url%'"));
        return sql.step() ? sql.text(0) : QString();
    };
    // Per entity in the shared table: lookups name the entity too.
    EXPECT_TRUE(index().contains(QStringLiteral("(\"entity\", \"Url\")"))) << index().toStdString();
    f.reopen(); // the schema check accepts the store with its index
    EXPECT_FALSE(index().isEmpty());
}
