// Saving changes to many comics at once (re-numbering every comic, removing thousands): the save
// reads what its hooks need in a few batched queries, not one query per comic. The stored result
// is what was saved.

#include "EntityStoreFixture.h"
#include "support/model/SelectCounter.h"

#include "model/entities/CBComic.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteStatement.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace cv;
using namespace cv::model;
using namespace Qt::StringLiterals;
using cv::test::SelectCounter;

namespace
{

// A store of `count` saved comics with long texts and a shared tag, reopened and loaded as a fresh
// open loads them (long texts not read yet).
class StoredComics
{
public:
    // `padding` characters lengthen each comic's notes.
    explicit StoredComics(int count, int padding = 0)
    {
        Object* tag = CBItem::newObjectWithEntityName(u"Tag"_s, main());
        tag->setValueForKey(u"DisplayName"_s, Value(u"Shared"_s));
        for (int i = 0; i < count; ++i) {
            auto* comic =
                dynamic_cast<CBComic*>(CBItem::newObjectWithEntityName(u"Comic"_s, main()));
            comic->setTitle(u"Comic %1"_s.arg(i));
            comic->setValueForKey(u"Notes"_s,
                                  Value(u"Notes of %1"_s.arg(i) + QString(padding, u'n')));
            comic->setValueForKey(u"Plot"_s, Value(u"Plot of %1"_s.arg(i)));
            comic->addToMany(*comic->propertyNamed(u"Tags"), tag);
        }
        EXPECT_TRUE(main().save());
        reload();
    }
    void reload()
    {
        fixture.reopen();
        // As the document keeps it outside an edit.
        fixture.environment.undo.enabled = false;
        FetchRequest all;
        all.entityName = u"Comic"_s;
        comics.clear();
        for (Object* object : main().fetch(all).objects)
            comics.push_back(dynamic_cast<CBComic*>(object));
    }
    QString stored(const QString& sql)
    {
        SqliteStatement read(fixture.store().mainConnection(), sql);
        QStringList rows;
        while (read.step())
            rows << read.text(0);
        return rows.join(u'|');
    }
    Context& main() { return fixture.main(); }
    sqlite3* connection() { return fixture.store().mainConnection().handle(); }

    cv::test::EntityStoreFixture fixture;
    std::vector<CBComic*> comics;
};

enum class Change { Renumber, Remove };

void apply(Change change, const std::vector<CBComic*>& comics, Context& context)
{
    qint64 next = 1;
    for (CBComic* comic : comics) {
        if (change == Change::Renumber) {
            comic->setValueForKey(u"Index"_s, Value(next++));
            comic->updateLastEditDate();
        } else {
            context.deleteObject(*comic);
        }
    }
}

TEST(ManyComicsSave, ReadsInAFewQueriesAndStoresTheResult)
{
    struct Case {
        const char* what;
        Change change;
        int comics;
    };
    // 1200 comics: more than one batched query names.
    const Case cases[] = {
        {"renumber 10", Change::Renumber, 10},
        {"renumber 1200", Change::Renumber, 1200},
        {"remove 10", Change::Remove, 10},
        {"remove 1200", Change::Remove, 1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoredComics store(c.comics);
        ASSERT_EQ(int(store.comics.size()), c.comics);
        {
            const SelectCounter counter(store.connection());
            apply(c.change, store.comics, store.main());
            ASSERT_TRUE(store.main().save());
            EXPECT_LE(counter.selects(), 40);
        }
        if (c.change == Change::Renumber) {
            // The search texts were built from the long texts as stored, with the new number.
            EXPECT_EQ(store.stored(u"SELECT count(*) FROM comic WHERE \"Index\" > 0 AND SearchText "
                                   "LIKE '%Notes of %' AND SearchText LIKE '%Plot of %'"_s),
                      QString::number(c.comics));
            EXPECT_EQ(
                store.stored(u"SELECT count(*) FROM comic WHERE Notes IS NULL OR Plot IS NULL"_s),
                u"0"_s);
        } else {
            EXPECT_EQ(store.stored(u"SELECT count(*) FROM comic"_s), u"0"_s);
            EXPECT_EQ(store.stored(u"SELECT count(*) FROM comic_tag"_s), u"0"_s);
            EXPECT_EQ(store.stored(u"SELECT DisplayName FROM lookup_value"_s), u"Shared"_s);
        }
    }
}

// A save of thousands of changed or removed comics keeps their changed pages in memory until it
// commits: pages written out to the journal in mid-save are read back and written again.
TEST(ManyComicsSave, KeepsTheChangedPagesInMemoryUntilItCommits)
{
    struct Case {
        const char* what;
        Change change;
    };
    const Case cases[] = {
        {"renumber", Change::Renumber},
        {"remove", Change::Remove},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // About 8 MB of rows: several times what a small page cache holds.
        StoredComics store(2000, 4000);
        int spilled = 0;
        int highest = 0;
        sqlite3_db_status(store.connection(), SQLITE_DBSTATUS_CACHE_SPILL, &spilled, &highest, 1);
        apply(c.change, store.comics, store.main());
        ASSERT_TRUE(store.main().save());
        sqlite3_db_status(store.connection(), SQLITE_DBSTATUS_CACHE_SPILL, &spilled, &highest, 0);
        EXPECT_EQ(spilled, 0);
        EXPECT_EQ(store.stored(u"SELECT count(*) FROM comic"_s),
                  c.change == Change::Remove ? u"0"_s : u"2000"_s);
    }
}

} // namespace
