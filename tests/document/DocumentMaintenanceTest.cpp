// Whole-collection repairs and the counts the cloud sync shows.

#include "DocumentHarness.h"

#include "document/DocumentMaintenance.h"
#include "foundation/PropertyList.h"
#include "model/entities/CBCollectible.h"
#include "support/heap/HeapBlocks.h"
#include "support/model/HeapBytes.h"

#include <QRegularExpression>

#include <optional>

using namespace cv;
using namespace cv::document;
using namespace Qt::StringLiterals;
using test::DocumentHarness;

namespace
{

struct Opened {
    DocumentHarness harness;
    std::unique_ptr<CBComicDocument> document;

    explicit Opened(const QStringList& titles)
    {
        document = harness.open(harness.makePackage(titles));
    }
    model::Context& context() { return *document->context(); }
    std::vector<model::CBCollectible*> items()
    {
        return DocumentMaintenance(context()).rootItems();
    }
};

} // namespace

TEST(DocumentMaintenance, SharedNumbersGoToTheFirstItemsMet)
{
    Opened o({u"one"_s, u"two"_s, u"three"_s, u"four"_s});
    auto items = o.items();
    items[2]->setUniqueID(7); // "three"
    items[3]->setUniqueID(7); // "four"
    ASSERT_TRUE(o.context().save());
    EXPECT_EQ(DocumentMaintenance(o.context()).fixCollectiblesUniqueIDs(), 1);
    QHash<QString, qint64> numbers;
    for (model::CBCollectible* item : o.items())
        numbers.insert(item->Title(), item->uniqueID());
    EXPECT_EQ(numbers.value(u"four"_s), 7);
    EXPECT_GT(numbers.value(u"three"_s), 7);
    EXPECT_EQ(numbers.value(u"one"_s), 1);
}

TEST(DocumentMaintenance, IdentityRepairs)
{
    Opened o({u"a"_s, u"b"_s, u"c"_s, u"d"_s});
    auto items = o.items();
    const QStringList ids{u"-999"_s, u"0"_s, QString(), u"123"_s};
    for (int i = 0; i < 4; ++i)
        items[size_t(i)]->setTAVID(ids[i]);
    EXPECT_EQ(DocumentMaintenance(o.context()).clearTAVID999(), 1);
    EXPECT_TRUE(items[0]->TAVID().isEmpty());
    EXPECT_EQ(items[1]->TAVID(), u"0"_s);
    EXPECT_EQ(items[3]->TAVID(), u"123"_s);

    items[0]->setNimboraHash(u"kept"_s);
    items[1]->setNimboraHash(QString());
    items[2]->setNimboraHash(u"kept"_s);
    items[3]->setNimboraHash(u"kept"_s);
    EXPECT_EQ(DocumentMaintenance(o.context()).fixAllNimboraHash(), 1);
    EXPECT_TRUE(QRegularExpression(u"^[0-9a-f]{32}$"_s).match(items[1]->NimboraHash()).hasMatch());

    // Of the items sharing "kept" the first keeps it; the others get identities of their own,
    // and the repair is saved.
    EXPECT_EQ(DocumentMaintenance(o.context()).fixDuplicateHashes(), 2);
    EXPECT_EQ(items[0]->NimboraHash(), u"kept"_s);
    QSet<QString> hashes;
    for (model::CBCollectible* item : o.items())
        hashes.insert(item->NimboraHash());
    EXPECT_EQ(hashes.size(), 4);
    EXPECT_FALSE(o.context().hasChanges());
}

TEST(DocumentMaintenance, DirtyAndDeletedCounts)
{
    Opened o({u"a"_s, u"b"_s, u"c"_s});
    for (model::CBCollectible* item : o.items())
        item->setDirty(false);
    o.items()[1]->setDirty(true);
    EXPECT_EQ(DocumentMaintenance(o.context()).dirtyCollectiblesCount(), 1);
    EXPECT_EQ(DocumentMaintenance(o.context()).dirtyCollectibles().front()->Title(), u"b"_s);

    // Several waiting items come in numbering order, whatever order they were stored in.
    const QHash<QString, qint64> numbers{{u"a"_s, 30}, {u"b"_s, 10}, {u"c"_s, 20}};
    for (model::CBCollectible* item : o.items()) {
        item->setUniqueID(numbers.value(item->Title()));
        item->setDirty(item->Title() != u"b"_s);
    }
    QStringList waiting;
    for (const model::CBCollectible* item : DocumentMaintenance(o.context()).dirtyCollectibles())
        waiting << item->Title();
    EXPECT_EQ(waiting, (QStringList{u"c"_s, u"a"_s}));
    EXPECT_EQ(DocumentMaintenance(o.context()).dirtyCollectiblesCount(), 2);

    const int before = o.document->deletedCollectiblesCount();
    o.document->addDeletedCollectible(u"gone-1"_s);
    o.document->addDeletedCollectible(QString()); // an item without identity leaves no record
    o.document->addDeletedCollectible(u"gone-2"_s);
    EXPECT_EQ(o.document->deletedCollectiblesCount(), before + 2);
    // Kept in the preferences at once, so quitting before a sync loses nothing.
    EXPECT_EQ(
        o.document->preferences().preferenceForKey(u"kPreferencesDeletedGUIDs"_s).toStringList(),
        (QStringList{u"gone-1"_s, u"gone-2"_s}));
    const QString path = o.document->package().path();
    o.document->close();
    auto again = o.harness.open(path);
    EXPECT_EQ(again->deletedCollectibles(), (QStringList{u"gone-1"_s, u"gone-2"_s}));
}

// The status line counts the waiting items at every open: an item with no user-defined values
// stored is counted without a list of values made for it, so a large collection's count keeps
// nothing per item; an item stored as waiting is still counted.
TEST(DocumentMaintenance, CountingWaitingItemsKeepsNothingPerItem)
{
    constexpr int kItems = 500;
    QStringList titles;
    for (int i = 0; i < kItems; ++i)
        titles << u"t%1"_s.arg(i);
    Opened o(titles);
    o.items()[7]->setDirty(true);
    ASSERT_TRUE(o.context().save());
    const QString path = o.document->package().path();
    o.document->close();
    auto again = o.harness.open(path);
    const DocumentMaintenance maintenance(*again->context());
    const std::vector<model::CBCollectible*> items = maintenance.rootItems();
    ASSERT_EQ(items.size(), size_t(kItems));

    const std::size_t before = test::heapBytesInUse();
    EXPECT_EQ(maintenance.dirtyCollectiblesCount(), 1);
    const std::size_t after = test::heapBytesInUse();
    EXPECT_LT(after > before ? after - before : 0, std::size_t(kItems) * 16);
}

// The first open of a package looks through every stored item for one lacking its search text.
// The look reads each page of the table once: it recycles a few pages rather than allocating one
// for each page it reads and holding them all until it is done. Its own connection costs the
// same whatever the size of the collection; what grows with the items is the pages.
TEST(DocumentMaintenance, LookingForMissingSearchTextsHoldsNoPagePerItem)
{
    const auto blocksToLook = [](int items) -> std::optional<std::size_t> {
        QStringList titles;
        for (int i = 0; i < items; ++i)
            titles << u"A title long enough to fill the pages of the table, number %1"_s.arg(i);
        Opened o(titles);
        const DocumentMaintenance maintenance(o.context());
        const auto before = test::heapBlocksMadeByThisThread();
        EXPECT_FALSE(maintenance.someItemMayLackSearchString());
        const auto after = test::heapBlocksMadeByThisThread();
        if (!before || !after)
            return std::nullopt;
        return *after - *before;
    };
    constexpr int kItems = 3000;
    const auto few = blocksToLook(10);
    const auto many = blocksToLook(kItems);
    if (!few || !many)
        GTEST_SKIP() << "the heap's blocks are not counted in this build";
    EXPECT_LT(*many > *few ? *many - *few : 0, std::size_t(kItems / 30));
}

TEST(DocumentMaintenance, SearchTextsAreWrittenForEveryItemThatLacksOne)
{
    Opened o({u"a"_s, u"b"_s});
    int calls = 0;
    EXPECT_EQ(DocumentMaintenance(o.context()).generateSearchStrings([&](int, int) { ++calls; }), 0)
        << "rebuilt once at the first open already";
    EXPECT_EQ(calls, 2);
    for (model::CBCollectible* item : o.items())
        EXPECT_TRUE(DocumentMaintenance::hasSearchString(*item));
}
