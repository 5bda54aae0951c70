// Saving changes to many comics at once (re-numbering every comic, removing thousands): the save
// reads what its hooks need in a few batched queries, not one query per comic. The stored result
// is what was saved.

#include "EntityStoreFixture.h"
#include "support/model/StatementCounter.h"

#include "model/entities/CBComic.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteStatement.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <algorithm>
#include <functional>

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

// Comics changed alike in one save (re-numbered: number and edit date) share one update text;
// each still stores its own values, and comics changed otherwise in the same save store what
// changed for them: another set of columns, a reference set or cleared, a list's members only.
// Undoing the edits and saving again stores the rows as they were.
TEST(ManyComicsSave, ObjectsChangedAlikeOrApartStoreTheirOwnValues)
{
    StoredComics store(6);
    store.fixture.environment.undo.enabled = true;
    Context& context = store.main();
    Object* series = CBItem::newObjectWithEntityName(u"Series"_s, context);
    series->setValueForKey(u"DisplayName"_s, Value(u"Series A"_s));
    ASSERT_TRUE(context.save());
    const QString sql =
        u"SELECT \"Index\" || ',' || Title || ',' || coalesce(series_id, '-') || ',' || "
        "(SELECT count(*) FROM comic_tag WHERE comic_id = comic.id) || ',' || "
        "(instr(char(10) || SearchText || char(10), char(10) || \"Index\" || char(10)) > 0) "
        "FROM comic ORDER BY Title"_s;
    const QString before = store.stored(sql);
    Object* tag = CBItem::objectWithEntityNameAndProperty(u"Tag"_s, u"DisplayName"_s,
                                                          Value(u"Shared"_s), context);
    ASSERT_NE(tag, nullptr);
    std::vector<CBComic*> comics = store.comics;
    std::sort(comics.begin(), comics.end(),
              [](CBComic* a, CBComic* b) { return a->Title() < b->Title(); });

    struct Edit {
        const char* what;
        std::function<void(CBComic&)> apply;
    };
    const Edit edits[] = {
        {"re-numbered", [](CBComic& c) { c.setValueForKey(u"Index"_s, Value(qint64(11))); }},
        {"re-numbered too", [](CBComic& c) { c.setValueForKey(u"Index"_s, Value(qint64(12))); }},
        {"renamed", [](CBComic& c) { c.setTitle(u"Comic 2 renamed"_s); }},
        {"re-numbered and renamed",
         [](CBComic& c) {
             c.setValueForKey(u"Index"_s, Value(qint64(14)));
             c.setTitle(u"Comic 3 renamed"_s);
         }},
        {"a tag taken off", [&](CBComic& c) { c.removeFromMany(*c.propertyNamed(u"Tags"), tag); }},
        {"a series given",
         [&](CBComic& c) {
             c.setValueForKey(u"Series"_s, Value(static_cast<Reflectable*>(series)));
         }},
    };
    ASSERT_EQ(comics.size(), std::size(edits));
    for (size_t i = 0; i < comics.size(); ++i) {
        SCOPED_TRACE(edits[i].what);
        edits[i].apply(*comics[i]);
        if (i < 2 || i == 3)
            comics[i]->updateLastEditDate();
    }
    ASSERT_TRUE(context.save());
    const QString seriesRow = QString::number(series->objectID().row);
    EXPECT_EQ(store.stored(sql),
              u"11,Comic 0,-,1,1|12,Comic 1,-,1,1|0,Comic 2 renamed,-,1,0|14,Comic 3 renamed,-,1,1|"
              "0,Comic 4,-,0,0|0,Comic 5,"_s +
                  seriesRow + u",1,0"_s);

    // The same shapes again with other values, the series cleared.
    comics[0]->setValueForKey(u"Index"_s, Value(qint64(21)));
    comics[0]->updateLastEditDate();
    comics[5]->setValueForKey(u"Series"_s, Value());
    ASSERT_TRUE(context.save());
    EXPECT_EQ(store.stored(sql),
              u"21,Comic 0,-,1,1|12,Comic 1,-,1,1|0,Comic 2 renamed,-,1,0|14,Comic 3 renamed,-,1,1|"
              "0,Comic 4,-,0,0|0,Comic 5,-,1,0"_s);

    while (store.fixture.environment.undo.undoLast()) {
    }
    ASSERT_TRUE(context.save());
    EXPECT_EQ(store.stored(sql), before);
}

// Comics given titles of their own in one save have their rows written together, each text bound
// as the store keeps texts: an unpaired surrogate becomes U+FFFD and the character after it stays,
// a pair stays one character, an empty title stays empty rather than NULL, and each row keeps
// its own bytes beside rows holding longer or shorter ones.
TEST(ManyComicsSave, TitlesOfTheirOwnAreStoredAsTyped)
{
    StoredComics store(6);
    Context& context = store.main();
    const QString replacement(QChar(0xFFFD));
    const QString clef = QString::fromUcs4(U"\U0001D11E");
    struct Titled {
        QString typed;
        QString stored;
    };
    const Titled titles[] = {
        {u"Ends high "_s + QChar(0xD834), u"Ends high "_s + replacement},
        {u"Low "_s + QChar(0xDD1E) + u" inside"_s, u"Low "_s + replacement + u" inside"_s},
        {u"Paired "_s + clef, u"Paired "_s + clef},
        {u""_s, u""_s},
        {u"Ünïcödé über alles, a title long enough to outgrow the others"_s,
         u"Ünïcödé über alles, a title long enough to outgrow the others"_s},
        {u"Z"_s, u"Z"_s},
    };
    ASSERT_EQ(store.comics.size(), std::size(titles));
    std::vector<CBComic*> comics = store.comics;
    std::sort(comics.begin(), comics.end(),
              [](CBComic* a, CBComic* b) { return a->objectID().row < b->objectID().row; });
    for (std::size_t i = 0; i < comics.size(); ++i)
        comics[i]->setTitle(titles[i].typed);
    ASSERT_TRUE(context.save());

    QStringList expected;
    for (const Titled& titled : titles)
        expected << titled.stored + u"/text"_s;
    EXPECT_EQ(store.stored(u"SELECT Title || '/' || typeof(Title) FROM comic ORDER BY id"_s),
              expected.join(u'|'));
}

// Comics changed in two ways in turn, each row with values of its own (most given titles, every
// tenth only stamped): each way's rows still go out in lists of many, not in a statement for the
// few between two of the other, and each row holds what its comic was given.
TEST(ManyComicsSave, RowsChangedInTwoWaysInTurnAreWrittenInFewStatements)
{
    for (const int comics : {1200, 2600}) {
        SCOPED_TRACE(comics);
        StoredComics store(comics);
        for (std::size_t i = 0; i < store.comics.size(); ++i) {
            CBComic* comic = store.comics[i];
            if (i % 10 == 0)
                comic->setValueForKey(u"LastEditDate"_s,
                                      Value(QDateTime::fromMSecsSinceEpoch(qint64(i) * 1000)));
            else
                comic->setTitle(u"Own "_s + QString::number(comic->objectID().row));
        }
        const cv::test::StatementCounter updates(store.connection(), [](const QByteArray& sql) {
            return sql.startsWith("UPDATE \"comic\"");
        });
        ASSERT_TRUE(store.main().save());
        EXPECT_LE(updates.count(), comics / 50);
        EXPECT_EQ(store.stored(u"SELECT count(*) FROM comic WHERE Title = 'Own ' || id AND "
                               "instr(SearchText, 'Own ' || id || char(10)) = 1"_s),
                  QString::number(comics - (comics + 9) / 10));
        EXPECT_EQ(store.stored(u"SELECT count(*) FROM comic WHERE LastEditDate IS NOT NULL AND "
                               "LastEditDate % 1000 = 0 AND Title LIKE 'Comic %'"_s),
                  QString::number((comics + 9) / 10));
    }
}

// Comics given titles of their own in one save, more than several statements write: each row
// holds its own title and a search text that shows it. A row the store refuses in the middle of
// the save fails the save, names the cause, and leaves every row as it was. So too for a save of
// so many comics that their rows are written while the hooks of the next ones run.
TEST(ManyComicsSave, ManyRowsOfTheirOwnAreWrittenOrNoneAre)
{
    for (const int comics : {1200, 2600}) {
        SCOPED_TRACE(comics);
        StoredComics store(comics);
        Context& context = store.main();
        const QString sql = u"SELECT count(*) FROM comic WHERE Title = 'Own ' || id AND "
                            "instr(SearchText, 'Own ' || id || char(10)) = 1"_s;
        const auto retitle = [&](const QString& prefix) {
            for (CBComic* comic : store.comics)
                comic->setTitle(prefix + QString::number(comic->objectID().row));
        };
        retitle(u"Own "_s);
        ASSERT_TRUE(context.save());
        EXPECT_EQ(store.stored(sql), QString::number(comics));

        // A row near the end of the save, long after the first rows were written.
        const qint64 refused = store.comics[std::size_t(comics - 100)]->objectID().row;
        store.fixture.store().mainConnection().exec(
            u"CREATE TRIGGER refuse BEFORE UPDATE OF Title ON comic WHEN old.id = %1 BEGIN "
            "SELECT RAISE(ABORT, 'refused here'); END"_s.arg(refused).toUtf8().constData());
        retitle(u"Other "_s);
        QString error;
        EXPECT_FALSE(context.save(&error));
        EXPECT_TRUE(error.contains(u"refused here"_s)) << error.toStdString();
        EXPECT_EQ(store.stored(sql), QString::number(comics));
        EXPECT_EQ(store.stored(u"SELECT count(*) FROM comic WHERE Title LIKE 'Other %'"_s), u"0"_s);
    }
}

} // namespace
