// What each device is recorded to hold after an export, and the changes an Update finds against
// it: stored in a real database's preferences.

#include "document/DocumentHarness.h"

#include "exchange/MobileExportRecords.h"
#include "foundation/PropertyList.h"
#include "model/entities/CBCollectible.h"
#include "registry/CBComicApplicationDelegate.h"

#include <gtest/gtest.h>

using namespace cv;
using namespace cv::exchange;
using namespace Qt::StringLiterals;

namespace
{

// The reference moment for the edit times below. It is fixed in UTC, so the results do not depend
// on the machine's zone or clock.
const QDateTime kExport(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);

SyncRecord record(qint64 id, const QString& series = {})
{
    auto result = std::make_shared<CBSyncComic>();
    result->setUniqueID(id);
    result->setValueForRecordKey(u"seriesName"_s, series);
    return result;
}

// The "stored" prefix, against "current" in item(), lets a test tell which side a record in the
// result was taken from.
SyncRecords records(std::initializer_list<qint64> ids)
{
    SyncRecords result;
    for (qint64 id : ids)
        result.push_back(record(id, u"stored %1"_s.arg(id)));
    return result;
}

std::vector<qint64> ids(const SyncRecords& list)
{
    std::vector<qint64> result;
    for (const SyncRecord& r : list)
        result.push_back(r->uniqueID());
    return result;
}

std::vector<unsigned> statuses(const SyncRecords& list)
{
    std::vector<unsigned> result;
    for (const SyncRecord& r : list)
        result.push_back(r->syncStatus());
    return result;
}

// The record is built by a callback that holds the id by value, so it can run after this function
// has returned.
MobileChangeItem item(qint64 id, const QDateTime& edited)
{
    return {id, edited, [id] { return record(id, u"current %1"_s.arg(id)); }};
}

// Gives each test its own document with one comic. The harness is declared before the document, so
// the document is destroyed first, while the harness that opened it still exists. A failed
// assertion in SetUp keeps the test body from running.
class MobileExportRecordsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        document = harness.open(harness.makePackage({u"A"_s}));
        ASSERT_TRUE(document);
    }

    test::DocumentHarness harness;
    std::unique_ptr<document::CBComicDocument> document;
};

} // namespace

TEST_F(MobileExportRecordsTest, ReplaceStoresEveryRecordInListOrderUnderTheHostKey)
{
    MobileExportRecords stored(document->preferences());
    stored.recordReplace(u"pad.local."_s, records({1, 2, 5}), kExport);

    // The preference key is "EXPORT_" followed by the host name exactly as given, including its
    // trailing dot.
    const QVariant raw = document->documentPreferences().value(u"EXPORT_pad.local."_s);
    ASSERT_EQ(raw.typeId(), QMetaType::QVariantMap);
    // The value is a plain property list, so it survives the preferences file.
    ASSERT_TRUE(PropertyList::toXml(raw).has_value());

    const auto device = stored.load(u"pad.local."_s);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->idString, u"EXPORT_pad.local."_s);
    EXPECT_EQ(device->lastExportDate, kExport);
    EXPECT_EQ(ids(device->syncArray), (std::vector<qint64>{1, 2, 5}));
    EXPECT_EQ(device->syncArray[2]->valueForRecordKey(u"seriesName"_s), u"stored 5"_s);
    EXPECT_TRUE(device->syncArray[0]->toProcess());
    // A device that was never recorded yields no value, not an empty record.
    EXPECT_FALSE(stored.load(u"other.local."_s));
}

TEST_F(MobileExportRecordsTest, UnreadableStoredDataCountsAsNoRecord)
{
    MobileExportRecords stored(document->preferences());
    // In turn: a value that is no map, a map without its date, a syncArray that is a number, and a
    // syncArray whose entry is a text.
    for (const QVariant& junk :
         {QVariant(u"text"_s), QVariant(QVariantMap{{u"syncArray"_s, QVariantList{}}}),
          QVariant(QVariantMap{{u"lastExportDate"_s, kExport}, {u"syncArray"_s, 3}}),
          QVariant(QVariantMap{{u"lastExportDate"_s, kExport},
                               {u"syncArray"_s, QVariantList{u"x"_s}}})}) {
        document->preferences().setPreference(junk, u"EXPORT_pad"_s);
        EXPECT_FALSE(stored.load(u"pad"_s)) << junk.toString().toStdString();
        // An Update over such data records nothing.
        EXPECT_FALSE(stored.recordUpdate(u"pad"_s, records({1}), kExport));
        // The refused update must also leave the stored value untouched.
        EXPECT_EQ(document->preferences().preferenceForKey(u"EXPORT_pad"_s), junk);
    }
}

TEST(MobileChangeCalculationTest, UpdatesInsertsAndRemovalsInWalkOrder)
{
    // One minute either side of the export. Item 2 is stored and edited after it, so it is an
    // update (2); item 3 is not stored, so it is an insert (1); 5 is stored but has no item, so it
    // is a removal (3); item 1 is stored and older, so it gives nothing. Both inputs are out of
    // order, yet the result comes in ascending id order.
    const QDateTime before = kExport.addSecs(-60);
    const QDateTime after = kExport.addSecs(60);
    std::vector<double> progress;
    const SyncRecords changes = calculateMobileChanges(
        kExport, records({5, 1, 2}), {item(3, after), item(1, before), item(2, after)},
        [&](double p) { progress.push_back(p); });
    EXPECT_EQ(ids(changes), (std::vector<qint64>{2, 3, 5}));
    EXPECT_EQ(statuses(changes), (std::vector<unsigned>{2, 1, 3}));
    // An update carries the record as stored, an insert the item's current values.
    EXPECT_EQ(changes[0]->valueForRecordKey(u"seriesName"_s), u"stored 2"_s);
    EXPECT_EQ(changes[1]->valueForRecordKey(u"seriesName"_s), u"current 3"_s);
    for (const SyncRecord& change : changes)
        EXPECT_TRUE(change->toProcess());
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), 0.0);
    // The calculation starts its progress at 0 but does not report 100 itself.
    EXPECT_LT(progress.back(), 100.0);
}

TEST(MobileChangeCalculationTest, AnEditAtExactlyTheExportTimeIsNoUpdate)
{
    // The comparison is strict: equal times give no update, and one millisecond later does. An
    // item with no valid edit time is not an update either.
    EXPECT_TRUE(calculateMobileChanges(kExport, records({1}), {item(1, kExport)}).empty());
    EXPECT_TRUE(calculateMobileChanges(kExport, records({1}), {item(1, QDateTime())}).empty());
    EXPECT_EQ(calculateMobileChanges(kExport, records({1}), {item(1, kExport.addMSecs(1))}).size(),
              1u);
}

TEST(MobileChangeCalculationTest, EmptySidesGiveOnlyInsertsOrOnlyRemovals)
{
    // An unknown id is an insert whatever its edit time, here equal to the export time.
    EXPECT_EQ(statuses(calculateMobileChanges(kExport, {}, {item(4, kExport), item(2, kExport)})),
              (std::vector<unsigned>{1, 1}));
    // Removals are sorted as well: stored 7, 3 comes out as 3, 7.
    EXPECT_EQ(ids(calculateMobileChanges(kExport, records({7, 3}), {})),
              (std::vector<qint64>{3, 7}));
    EXPECT_TRUE(calculateMobileChanges(kExport, {}, {}).empty());
}

TEST_F(MobileExportRecordsTest, RecordingAnUpdateKeepsInsertsThenRemainingRecords)
{
    struct Case {
        const char* name;
        bool removalTicked;
        bool insertTicked;
        std::vector<qint64> expected;
    };
    // The changes are always update 2, insert 3 and removal 5 against stored 1, 2, 5. With all
    // ticked, 3 goes to the front and 5 drops out, giving 3, 1, 2. An unticked removal keeps 5,
    // and an unticked insert leaves 3 out.
    const Case cases[] = {
        {"all ticked", true, true, {3, 1, 2}},
        {"removal unticked", false, true, {3, 1, 2, 5}},
        {"insert unticked", true, false, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MobileExportRecords stored(document->preferences());
        // Puts the stored record back to 1, 2, 5, since the previous case has rewritten it under
        // the same key.
        stored.recordReplace(u"pad"_s, records({1, 2, 5}), kExport);
        SyncRecords changes = calculateMobileChanges(
            kExport, stored.load(u"pad"_s)->syncArray,
            {item(1, kExport), item(2, kExport.addSecs(5)), item(3, kExport)});
        // The two lines below address the insert and the removal by position, so this order has to
        // hold before they run.
        ASSERT_EQ(statuses(changes), (std::vector<unsigned>{2, 1, 3}));
        changes[1]->silentlySetToProcess(c.insertTicked);
        changes[2]->silentlySetToProcess(c.removalTicked);

        const QDateTime later = kExport.addDays(1);
        ASSERT_TRUE(stored.recordUpdate(u"pad"_s, changes, later));
        const auto device = stored.load(u"pad"_s);
        ASSERT_TRUE(device);
        EXPECT_EQ(ids(device->syncArray), c.expected);
        // The export date advances even when some changes were left unticked.
        EXPECT_EQ(device->lastExportDate, later);
        // The updated item keeps the values it was last sent with.
        for (const SyncRecord& r : device->syncArray) {
            if (r->uniqueID() == 2) {
                EXPECT_EQ(r->valueForRecordKey(u"seriesName"_s), u"stored 2"_s);
            }
        }
    }
}

TEST_F(MobileExportRecordsTest, RemovalsWithoutAStoredRecordChangeNothing)
{
    MobileExportRecords stored(document->preferences());
    stored.recordReplace(u"pad"_s, records({2, 4}), kExport);
    // The ids lie below, between and above the stored 2 and 4, so a removal that matches nothing
    // is tried at each position. The update still reports success.
    SyncRecords changes = records({1, 3, 9});
    for (const SyncRecord& change : changes)
        change->setSyncStatus(CBSyncCollectible::Removal);
    ASSERT_TRUE(stored.recordUpdate(u"pad"_s, changes, kExport));
    EXPECT_EQ(ids(stored.load(u"pad"_s)->syncArray), (std::vector<qint64>{2, 4}));
}

TEST_F(MobileExportRecordsTest, ARecordIsFilledFromTheItemThroughTheSyncItemTable)
{
    CBComicApplicationDelegate metadata;
    metadata.init();
    auto* comic = dynamic_cast<model::CBCollectible*>(
        test::DocumentHarness::addComic(*document->context(), u"Title"_s));
    ASSERT_TRUE(comic);
    comic->setValueForKey(u"PublicationYear", u"1987"_s);
    // Set as a number but expected back as the text "12": the record holds display strings.
    comic->setValueForKey(u"IssueNumber", 12);
    const auto made = CBSyncComic::generateExportInfo(*comic, metadata);

    EXPECT_EQ(made->uniqueID(), comic->uniqueID());
    EXPECT_EQ(made->year(), u"1987"_s);
    EXPECT_EQ(made->issue(), u"12"_s);
    EXPECT_TRUE(made->toProcess());
    // A freshly made record is ticked but has no kind of change yet, which is status 0.
    EXPECT_EQ(made->syncStatus(), 0u);
}

TEST(CBSyncCollectibleTest, OnlySetToProcessTellsTheObserverAndColoursFollowTheKind)
{
    CBSyncComic change;
    int told = 0;
    change.setTickObserver([&](CBSyncCollectible&) { ++told; });
    change.silentlySetToProcess(false);
    EXPECT_EQ(told, 0);
    change.setToProcess(true);
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(change.toProcess());
    // Indexed by status: 0 none, 1 insert, 2 update, 3 removal.
    const QColor colours[] = {Qt::black, Qt::darkGreen, QColor(255, 128, 0), Qt::red};
    for (unsigned status = 0; status < 4; ++status) {
        change.setSyncStatus(status);
        EXPECT_EQ(change.textColor(), colours[status]);
    }
}
