// The list of intended actions a fetched collection gives: which side an item is missing on,
// records without a hash, the covers queued for download, the log of a run and the row order.

#include "OlderSyncFixture.h"

#include "sync/CBNimboraSyncItem.h"
#include "sync/NimboraListBuilder.h"
#include "sync/NimboraSyncLog.h"

using namespace cv;
using namespace cv::sync;
using namespace cv::test;

namespace
{

// These tests run the list builder on whole collections of records, where the comparison tests
// above give one action one record.
class NimboraListTest : public OlderSyncFixture
{
protected:
    // Parses the records into a fetched collection, lets the builder compare it with the context
    // and sorts the resulting rows. The covers queued for download are left in the order the
    // builder gave them.
    NimboraActionList build(const QStringList& records, int processType)
    {
        // Kept in the fixture and not in a local variable, so the document outlives this call
        // while tests still read cloud values through the returned actions. The next build
        // replaces it.
        document = parse(fetchDocument(records));
        NimboraListBuilder builder(metadata, NimboraListBuilder::comicActions(), &log);
        NimboraActionList list = builder.createSyncItemsFromXML(document, processType, main());
        NimboraListBuilder::sort(list.actions);
        return list;
    }
    // "type direction hash" of each action.
    static QStringList described(const NimboraActions& actions)
    {
        // A removal in a download of the comic with hash "local" reads "Remove 1 local". The
        // direction is 1 for a download and 0 for an upload.
        QStringList out;
        for (const NimboraAction& a : actions)
            out.append(
                u"%1 %2 %3"_s.arg(CBNimboraSyncItemBase::syncTypeStringForType(a->syncType()))
                    .arg(a->direction())
                    .arg(a->nimboraHash()));
        return out;
    }

    NimboraSyncLog log{scratch.filePath(u"nimborasynch.log"_s)};
    std::shared_ptr<const XmlDocument> document;
};

TEST_F(NimboraListTest, MissingOnOneSideByDirection)
{
    // This comic is equal on both sides, so it must not show up in either list below.
    model::CBComic* shared = newComic(u"shared"_s, u"Same"_s);
    model::CBComic* localOnly = newComic(u"local"_s, u"Local"_s);
    model::CBComic* other = newComic(u"cloud"_s, u"Cloud"_s);
    // The record has to be taken before the comic is deleted. What remains is a comic that exists
    // in the cloud alone.
    const QString cloudOnly = recordOf(*other);
    main().deleteObject(*other);
    // A record without a hash cannot be matched with a comic. It yields no action of its own, and
    // the comic it was made from still counts as missing in the cloud.
    QString noHash = recordOf(*localOnly);
    noHash.replace(u"<hash>local</hash>"_s, QString());
    const QStringList records{recordOf(*shared), cloudOnly, noHash};

    // A download makes the database like the cloud: the comic found only locally is to be removed
    // and the one found only in the cloud added. The upload below turns both around.
    EXPECT_EQ(described(build(records, kNimboraFetchDown).actions),
              (QStringList{u"Remove 1 local"_s, u"Add 1 cloud"_s}))
        << readFile(log.path()).toStdString();
    EXPECT_EQ(described(build(records, kNimboraFetchUp).actions),
              (QStringList{u"Remove 0 cloud"_s, u"Add 0 local"_s}));
    (void)localOnly;
}

TEST_F(NimboraListTest, RowsShowTheSideTheyComeFrom)
{
    model::CBComic* local = newComic(u"local"_s, u"L"_s);
    setSeries(*local, u"Local Series"_s, 1);
    model::CBComic* other = newComic(u"cloud"_s, u"C"_s);
    setSeries(*other, u"Cloud Series"_s, 2);
    const QString cloudOnly = recordOf(*other);
    main().deleteObject(*other);
    for (const int type : {int(kNimboraFetchUp), int(kNimboraFetchDown)}) {
        SCOPED_TRACE(type);
        // The one record and the one local comic have no counterpart, so both directions give an
        // addition and a removal.
        const NimboraActionList list = build({cloudOnly}, type);
        ASSERT_EQ(list.actions.size(), 2u);
        QStringList series;
        // A row must take its series title from whichever side has the item, also when the action
        // is a removal.
        for (const NimboraAction& a : list.actions)
            series.append(a->tableColumnValuesDict().value(u"seriesTitle"_s));
        // Rows sort by type, removals first, so the upload lists the cloud's comic first and the
        // download the local one. Sorting the titles makes one expectation fit both directions.
        series.sort();
        EXPECT_EQ(series, (QStringList{u"Cloud Series"_s, u"Local Series"_s}));
    }
}

TEST_F(NimboraListTest, CoverDownloadFollowsTheCloudSize)
{
    // With 12345 bytes in the cloud, a local cover one byte smaller is left alone but one a byte
    // larger is fetched again. A missing local cover is fetched, as is one whose cloud size is 0.
    // Without a size element nothing is queued.
    const struct {
        qint64 local;
        const char* cloud; // nullptr: no size element
        bool queued;
    } cases[] = {
        {12344, "12345", false}, {12345, "12345", false}, {12346, "12345", true},
        {0, "12345", true},      {12345, "0", true},      {12345, nullptr, false},
    };
    QStringList records;
    QStringList expected;
    int n = 0;
    for (const auto& c : cases) {
        model::CBComic* comic = newComic(u"h%1"_s.arg(++n));
        // A local size of 0 stands for a comic that gets no cover file at all.
        if (c.local > 0)
            giveCover(*comic, c.local);
        QString record = recordOf(*comic);
        if (c.cloud)
            record.replace(u"</comic>"_s,
                           u"<coverfrontfilesize>%1</coverfrontfilesize></comic>"_s.arg(
                               QString::fromLatin1(c.cloud)));
        records.append(record);
        if (c.queued)
            expected.append(comic->NimboraHash());
    }
    const NimboraActionList down = build(records, kNimboraFetchDown);
    // A differing cover size queues a download but is no difference of the comic itself, so no
    // update row appears.
    EXPECT_TRUE(down.actions.empty()) << described(down.actions).join(u", "_s).toStdString();
    QStringList queued;
    for (const NimboraAction& a : down.coverDownloads)
        queued.append(a->nimboraHash());
    // The hashes are compared as a list, so the downloads must also come in the order of the
    // records.
    EXPECT_EQ(queued, expected);
    // The same records in an upload queue no cover, since downloading covers belongs to the other
    // direction.
    EXPECT_TRUE(build(records, kNimboraFetchUp).coverDownloads.empty());
}

TEST_F(NimboraListTest, LogHoldsOnlyTheLastRunsReports)
{
    model::CBComic* comic = newComic(u"h"_s, u"Local title"_s);
    QString record = recordOf(*comic);
    {
        // Text of an older run is put into the file directly, to show that a build clears what it
        // finds there and does not append to it.
        QFile stale(log.path());
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("an older run\n");
    }
    record.replace(u"<title>Local title</title>"_s, u"<title>Cloud title</title>"_s);
    EXPECT_EQ(build({record}, kNimboraFetchUp).actions.size(), 1u);
    const QString logged = readFile(log.path());
    EXPECT_FALSE(logged.contains(u"an older run"_s));
    EXPECT_TRUE(logged.endsWith(
        u"Titles do not match [local:\"Local title\", <==> TAV Cloud \"Cloud title\"] \n"_s))
        << logged.toStdString();
    // The second build finds no difference and so writes no report, yet the file must still be
    // emptied of the first build's lines.
    EXPECT_TRUE(build({recordOf(*comic)}, kNimboraFetchUp).actions.empty());
    EXPECT_TRUE(readFile(log.path()).isEmpty());
}

TEST_F(NimboraListTest, CoverListTakesLocalTwinsWithACover)
{
    model::CBComic* withCover = newComic(u"a"_s);
    giveCover(*withCover, 10);
    model::CBComic* without = newComic(u"b"_s);
    // Both comics have a record and equal fields, so this kind of list looks at the local covers:
    // only "a", which has one, becomes a row. The direction 0 marks it as an upload.
    const NimboraActionList list =
        build({recordOf(*withCover), recordOf(*without)}, kNimboraFetchCover);
    EXPECT_EQ(described(list.actions), QStringList{u"Upload Cover 0 a"_s});
}

TEST_F(NimboraListTest, RowsSortByTypeThenSeriesThenIssue)
{
    const struct {
        // The names differ in case and the issues include 9 and 10. Sorting by case would part
        // alpha from Alpha, and comparing issues as text would put 10 before 9.
        const char* series;
        double issue;
    } comics[] = {{"beta", 10}, {"Alpha", 2}, {"alpha", 1}, {"Beta", 9}};
    int n = 0;
    for (const auto& c : comics) {
        model::CBComic* comic = newComic(u"h%1"_s.arg(++n));
        setSeries(*comic, QString::fromLatin1(c.series), n);
        comic->setIssueNumber(c.issue);
    }
    QStringList order;
    // With an empty collection from the cloud, all four comics are additions. The type is the same
    // for each row, so the order comes from the series and the issue.
    for (const NimboraAction& a : build({}, kNimboraFetchUp).actions)
        order.append(a->tableColumnValuesDict().value(u"seriesTitle"_s) + u' ' +
                     a->tableColumnValuesDict().value(u"issueNr"_s));
    EXPECT_EQ(order, (QStringList{u"alpha 1"_s, u"Alpha 2"_s, u"Beta 9"_s, u"beta 10"_s}));
}

} // namespace
