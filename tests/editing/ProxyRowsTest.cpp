// The ranked lists of the comic window over the edit proxies, on a real store: rows in rank
// order, adding inserts a record for the edited item ranked last, removing deletes the records and
// renumbers from 0, and an edit of a row reaches the records.

#include "editing/EditStoreFixture.h"

#include "editing/ProxyRows.h"
#include "model/entities/CBComic.h"

#include <gtest/gtest.h>

namespace cv
{
namespace
{

using namespace Qt::StringLiterals;
using model::Value;

// Exercises begin(), add(), remove() and end() on ranked lists, comparing the proxies in the list
// with the records of the comic behind them. A list is set up with a proxy entity, the key of the
// comic's collection and the entity of its records, which lets the same class serve credits and
// online links. begin() has to come first, since it supplies the comic that add() and remove()
// work on.
class ProxyRowsTest : public testing::Test
{
protected:
    model::CBComic* comicWithCredits(const QStringList& names)
    {
        model::CBComic* comic = store.comic(u"Credited"_s);
        qint64 rank = qint64(names.size());
        // Stored in reverse rank order, so the list has to sort.
        for (const QString& name : names) {
            model::Object* person = model::CBItem::objectWithEntityNameAndProperty(
                u"CreditPerson"_s, u"DisplayName"_s, Value(name), store.main());
            // The rank is lowered before it is stored, so three names get 2, 1 and 0, and the last
            // one passed in ranks first.
            comic->addCredit(person, 2)->setValueForKey(u"Rank", Value(--rank));
        }
        store.main().save();
        return comic;
    }

    static QStringList names(const ProxyRows& rows)
    {
        QStringList result;
        for (const model::CBProxyItem* proxy : rows.rows())
            result.append(proxy->DisplayName());
        return result;
    }

    // Reads the records and not the proxies. Sorting makes the result independent of storage
    // order, so it shows whether the numbers run from 0 without gaps, not who holds which.
    static QList<qint64> ranks(const model::CBComic& comic)
    {
        QList<qint64> result;
        for (const model::Reflectable* credit : comic.valueForKey(u"Creators"_s).toObjects())
            result.append(credit->valueForKey(u"Rank").toInt());
        std::sort(result.begin(), result.end());
        return result;
    }

    test::EditStoreFixture store;
    ProxyRows credits{u"CBComicProxyCreator"_s, u"Creators"_s, u"Creator"_s};
};

TEST_F(ProxyRowsTest, CreditsAreListedByRankAndRemovingRenumbersTheRecords)
{
    model::CBComic* comic = comicWithCredits({u"C"_s, u"B"_s, u"A"_s});
    credits.begin({comic});
    ASSERT_EQ(names(credits), (QStringList{u"A"_s, u"B"_s, u"C"_s}));

    // Removing "B", rank 1, leaves ranks 0 and 2; "C" has to move down to 1 in its record as well
    // as in the list.
    credits.remove(credits.at(1));
    EXPECT_EQ(names(credits), (QStringList{u"A"_s, u"C"_s}));
    EXPECT_EQ(comic->Creators().size(), 2u) << "the record is deleted at once";
    EXPECT_EQ(ranks(*comic), (QList<qint64>{0, 1}));
    credits.remove(nullptr);
    EXPECT_EQ(credits.size(), 2) << "nothing selected removes nothing";
}

TEST_F(ProxyRowsTest, AnAddedValueIsRankedLastAndAnEditReachesItsRecord)
{
    model::CBComic* comic = comicWithCredits({u"A"_s});
    credits.begin({comic});
    // The one existing credit has rank 0, so the new record gets rank 1 without the caller passing
    // it.
    model::CBProxyItem* added = credits.add({{u"RoleID"_s, Value(qint64(1))}}, store.main());
    ASSERT_NE(added, nullptr);
    ASSERT_EQ(added->managedItems().size(), 1);
    model::Reflectable* record = added->managedItems().first();
    EXPECT_EQ(record->valueForKey(u"Rank").toInt(), 1);
    EXPECT_EQ(record->valueForKey(u"RoleID").toInt(), 1);
    EXPECT_EQ(comic->Creators().size(), 2u);

    // Setting the value on the proxy changes the record at once, with no separate apply step.
    added->setValueForKey(u"Rank", Value(qint64(0)));
    EXPECT_EQ(record->valueForKey(u"Rank").toInt(), 0) << "written through while being edited";
    credits.end();
    // end() has emptied the list, so the proxy pointer is dropped here and not used again.
    added = nullptr;
    EXPECT_EQ(credits.size(), 0);
    EXPECT_EQ(credits.add({}, store.main()), nullptr) << "no edit, no items to add to";
}

TEST_F(ProxyRowsTest, LinksOfTheItemAreItsOwnAndAnEditChangesTheLink)
{
    model::CBComic* comic = store.comic(u"Linked"_s);
    ProxyRows links{u"CBComicProxyOnlineLink"_s, u"OnlineLinks"_s, u"OnlineLink"_s};
    links.begin({comic});
    model::CBProxyItem* link =
        links.add({{u"URL"_s, Value(u"https://example.org/a"_s)}, {u"TypeID"_s, Value(qint64(4))}},
                  store.main());
    ASSERT_NE(link, nullptr);
    // The edit has to change the record add() made: a second one would break the size check below.
    link->setValueForKey(u"URL"_s, Value(u"https://example.org/b"_s));
    const model::ObjectList stored = comic->valueForKey(u"OnlineLinks"_s).toObjects();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first()->valueForKey(u"URL"_s).toString(), u"https://example.org/b"_s);

    // Beginning again rebuilds the rows from the comic, so the proxy is fetched anew with at(0)
    // instead of reusing the earlier pointer.
    links.begin({comic});
    ASSERT_EQ(links.size(), 1) << "a new edit finds the stored link";
    EXPECT_EQ(links.at(0)->valueForKey(u"TypeID"_s).toInt(), 4);
}

} // namespace
} // namespace cv
