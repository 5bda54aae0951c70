// The package for the mobile app, built from a real database, zipped with libzip, unpacked
// again and read: its files, its split at a million bytes, its covers, its deliveries and what
// a cancel or a failure leaves behind.

#include "document/DocumentHarness.h"
#include "support/mobile/FakeMobileApp.h"

#include "document/DocumentSchema.h"
#include "exchange/CBMobileExport.h"
#include "foundation/ZipArchive.h"
#include "model/entities/CBCollectible.h"
#include "model/store/Context.h"
#include "model/xml/MobileRecord.h"
#include "registry/CBComicApplicationDelegate.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>

#include <atomic>

using namespace cv;
using namespace cv::exchange;
using namespace Qt::StringLiterals;
using Outcome = MobileExportResult::Outcome;

namespace
{

// body() requires this prefix and cuts it off, so the expected texts below begin at the root
// element.
constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// Cancels at the n-th look at the flag (never with 0).
struct Delegate : CBMobileDeviceUploadDelegate {
    int cancelAt = 0;
    // Mutable because shouldCancel is const, and atomic so that polls from several threads are
    // each counted.
    mutable std::atomic<int> looks = 0;
    std::vector<QString> messages;
    std::mutex mutex;
    // With cancelAt at 0 the first test fails and looks is not even counted, so counting needs a
    // positive limit. With 3, the first two polls return false and the third and all later ones
    // return true.
    bool shouldCancel() const override { return cancelAt > 0 && ++looks >= cancelAt; }
    void setProgress(float, const QString& message) override
    {
        std::lock_guard lock(mutex);
        // A null message is not recorded; an empty string that is not null would be.
        if (!message.isNull())
            messages.push_back(message);
    }
};

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison in the caller.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString body(const QString& path)
{
    const QString text = readText(path);
    EXPECT_TRUE(text.startsWith(QLatin1StringView(kDeclaration))) << path.toStdString();
    return text.mid(int(qstrlen(kDeclaration)));
}

// The golden file's text; with CV_WRITE_GOLDEN set the actual text is written instead.
QString golden(const QString& name, const QString& actual)
{
    const QString path = QStringLiteral(CV_TEST_DATA_DIR "/mobile/") + name;
    QFile file(path);
    // In write mode the actual text is returned as well, so the caller's comparison passes
    // whatever the export produced. Only a run without the variable checks anything.
    if (qEnvironmentVariableIsSet("CV_WRITE_GOLDEN")) {
        QDir().mkpath(QFileInfo(path).path());
        if (file.open(QIODevice::WriteOnly))
            file.write(actual.toUtf8());
        return actual;
    }
    // The marker differs from any export's text, so a missing golden file fails the test with a
    // readable reason.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : u"<missing>"_s;
}

class CBMobileExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        metadata.init();
        document = harness.open(harness.makePackage());
        ASSERT_TRUE(document);
    }

    // The comic is only in the main context at this point. The builder gets the store and not that
    // context, so tests call save() before they export, and take the object ids after it.
    model::CBCollectible* addComic(const QString& title)
    {
        auto* comic = dynamic_cast<model::CBCollectible*>(
            test::DocumentHarness::addComic(*document->context(), title));
        return comic;
    }

    void save()
    {
        document::PackageError error;
        ASSERT_TRUE(document->save(&error));
    }

    // Each call makes a new exporter, so nothing carries over between builds of one test. The
    // version parts 1, 2 and 3 come back as "1.2.3" in meta(), and the short timeouts keep a test
    // from waiting long on an app that does not answer.
    std::unique_ptr<CBMobileExport> builder(int workers = 1)
    {
        MobileExportSources sources;
        sources.store = document->store();
        sources.mapping = &document::documentSchemaMapping();
        sources.environment = document->context()->environment();
        sources.metadata = &metadata;
        sources.supportFolder = support;
        sources.appMajor = 1;
        sources.appMinor = 2;
        sources.appBuild = 3;
        sources.workers = workers;
        sources.timeouts.greeting = std::chrono::milliseconds(500);
        sources.timeouts.verdict = std::chrono::milliseconds(2000);
        return std::make_unique<CBMobileExport>(sources);
    }

    MobileExportTarget fileTarget() const
    {
        MobileExportTarget target;
        target.toFile = true;
        target.folder = destination;
        return target;
    }

    // Builds to a file and unpacks the result; the folder "synch" of the package.
    QString exportToFile(const MobileExportLists& lists, int workers = 1,
                         MobileExportTarget target = {})
    {
        // A target that is not a file target, such as the default one, is replaced, because the
        // steps below need an archive in the destination folder.
        if (!target.toFile)
            target = fileTarget();
        Delegate delegate;
        const MobileExportResult result = builder(workers)->startExport(lists, target, delegate);
        EXPECT_EQ(result.outcome, Outcome::Succeeded) << result.message.toStdString();
        const QString unpacked = test::freshFolder(u"unpacked"_s);
        // The folder is removed again so that the archive is unpacked to a path that does not
        // exist yet, and nothing but its contents can be found there.
        QDir(unpacked).removeRecursively();
        const ZipResult unzip = extractZipArchive(destination + u"/voravurerivud.ere"_s, unpacked);
        EXPECT_TRUE(unzip.ok()) << unzip.message.toStdString();
        return unpacked + u"/synch"_s;
    }

    QStringList collectionFiles(const QString& synch) const
    {
        QStringList names = QDir(synch).entryList({u"collection*.xml"_s}, QDir::Files);
        // Shorter names come first and equal lengths go by text, which gives numeric order:
        // collection2.xml before collection10.xml, where a plain text sort would turn them round.
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        });
        return names;
    }

    test::DocumentHarness harness;
    CBComicApplicationDelegate metadata;
    // Declared after the harness and the metadata, so it is destroyed before both of them.
    std::unique_ptr<document::CBComicDocument> document;
    QString support = test::freshFolder(u"support"_s);
    QString destination = test::freshFolder(u"destination"_s);
};

// Builds the header expected in a collection file. The counts are those of the whole export and
// not of the one file, and the total is their sum: 1 insert and 2 deletes give 3 in each file. The
// first arg call fills both texts at once; the later ones each fill the lowest placeholder still
// open.
QString meta(const char* type, int inserts, int updates, int deletes, const char* resolution)
{
    return u"<meta><synctype>%1</synctype><xmlversion>4</xmlversion><collectionname>test"
           "</collectionname><appversion>1.2.3</appversion><application>Comic</application>"
           "<resolution>%2</resolution><totalcount>%3</totalcount><insertcount>%4</insertcount>"
           "<updatecount>%5</updatecount><deletecount>%6</deletecount><states>"
           "<status><id>1</id><name>Not In Collection</name></status>"
           "<status><id>2</id><name>Wanted</name></status>"
           "<status><id>3</id><name>In Collection</name></status>"
           "<status><id>4</id><name>For Sale</name></status>"
           "<status><id>5</id><name>On Order</name></status></states></meta>"_s
               .arg(QLatin1StringView(type), QLatin1StringView(resolution))
               .arg(inserts + updates + deletes)
               .arg(inserts)
               .arg(updates)
               .arg(deletes);
}

} // namespace

TEST_F(CBMobileExportTest, AnEmptyReplaceHoldsThePickListsAndOneEmptyRemovalsFile)
{
    const QString synch = exportToFile({});
    // Without items there is still one collection file, whose removals hold an empty item list,
    // while the unused inserts and updates are bare empty elements.
    EXPECT_EQ(collectionFiles(synch), QStringList{u"collection1.xml"_s});
    EXPECT_EQ(body(synch + u"/collection1.xml"_s),
              u"<sync>"_s + meta("Replace", 0, 0, 0, "high") +
                  u"<inserts/><updates/><deletes><itemlist></itemlist></deletes></sync>"_s);
    const QString lookup = body(synch + u"/lookupdata.xml"_s);
    EXPECT_TRUE(lookup.startsWith(u"<sync><meta><synctype>Replace</synctype>"_s));
    // This text ends the total, insert, update and delete count tags alike, so one check shows
    // that the pick lists' header has none of them.
    EXPECT_FALSE(lookup.contains(u"count>"_s));
    EXPECT_TRUE(lookup.contains(u"</meta><lookupdata><states>"_s));
    EXPECT_TRUE(lookup.contains(u"<series>"_s));
    EXPECT_TRUE(lookup.endsWith(u"</stores></lookupdata></sync>"_s));
    EXPECT_FALSE(QFileInfo::exists(synch + u"/small"_s));
    EXPECT_FALSE(QFileInfo::exists(synch + u"/large"_s));
}

TEST_F(CBMobileExportTest, RemovalsAndInsertsGoToSeparateNumberedFiles)
{
    MobileExportLists removalsOnly;
    removalsOnly.update = true;
    // Removals are plain numbers, unlike inserts, which are object ids, and they are written out
    // as given.
    removalsOnly.deletes = {12};
    QString synch = exportToFile(removalsOnly);
    EXPECT_EQ(body(synch + u"/collection1.xml"_s),
              u"<sync>"_s + meta("Update", 0, 0, 1, "high") +
                  u"<inserts/><updates/><deletes><itemlist><item><id>12</id></item>"
                  "</itemlist></deletes></sync>"_s);

    auto* comic = addComic(u"Kept"_s);
    save();
    MobileExportLists both;
    both.update = true;
    both.inserts = {comic->objectID()};
    both.deletes = {12, 14};
    synch = exportToFile(both);
    // Inserts and removals do not share a file, even when both are tiny. Both files repeat the
    // same totals, and the phase a file does not carry is an empty element in it.
    EXPECT_EQ(collectionFiles(synch), (QStringList{u"collection1.xml"_s, u"collection2.xml"_s}));
    const QString first = body(synch + u"/collection1.xml"_s);
    EXPECT_TRUE(first.startsWith(u"<sync>"_s + meta("Update", 1, 0, 2, "high") +
                                 u"<inserts><itemlist><item><id>"_s));
    EXPECT_TRUE(first.endsWith(u"</item></itemlist></inserts><updates/><deletes/></sync>"_s));
    EXPECT_EQ(body(synch + u"/collection2.xml"_s),
              u"<sync>"_s + meta("Update", 1, 0, 2, "high") +
                  u"<inserts/><updates/><deletes><itemlist><item><id>12</id></item>"
                  "<item><id>14</id></item></itemlist></deletes></sync>"_s);
    EXPECT_FALSE(first.contains(u"<updates><itemlist>"_s));
}

TEST_F(CBMobileExportTest, APhasePastAMillionBytesGoesOnInTheNextFileAndNeverEndsEmpty)
{
    MobileExportLists lists;
    lists.update = true;
    // An entry takes 22 bytes of tags plus the digits of its id, about 1.6 million bytes for all
    // 60,000. That is more than one file's limit and less than two, hence the two files expected
    // below.
    for (qint64 id = 1; id <= 60'000; ++id)
        lists.deletes.push_back(id);
    QString synch = exportToFile(lists);
    const QStringList files = collectionFiles(synch);
    ASSERT_EQ(files.size(), 2);
    const QString first = body(synch + u"/collection1.xml"_s);
    const QString second = body(synch + u"/collection2.xml"_s);
    // A file is closed after the entry that takes it to the limit, not before it, so the first
    // file is at least a million bytes long.
    EXPECT_GE(QFileInfo(synch + u"/collection1.xml"_s).size(), 1'000'000);
    EXPECT_TRUE(second.startsWith(u"<sync>"_s + meta("Update", 0, 0, 60'000, "high") +
                                  u"<inserts/><updates/><deletes><itemlist><item>"_s));
    const qsizetype inFirst = first.count(u"<item>"_s);
    // The two counts together show that no removal was lost or written twice at the split.
    EXPECT_EQ(inFirst + second.count(u"<item>"_s), 60'000);

    // Exactly as many as fill the first file: the phase ends there, no empty file follows.
    lists.deletes.resize(size_t(inFirst));
    // The shorter list still has a five-digit length, as 60,000 has, so the counts in the header
    // take the same number of bytes and the limit is reached at the same entry as before.
    synch = exportToFile(lists);
    EXPECT_EQ(collectionFiles(synch), QStringList{u"collection1.xml"_s});
}

TEST_F(CBMobileExportTest, ItemsMatchTheGoldenFilesWithOneWorker)
{
    std::vector<model::CBCollectible*> comics;
    // The ampersand in the second title makes the golden file cover the escaping of text in XML.
    for (const QString& title : {u"First"_s, u"Second & more"_s, u"Third"_s}) {
        comics.push_back(addComic(title));
        comics.back()->setValueForKey(u"PublicationYear", u"1987"_s);
    }
    save();
    MobileExportLists lists;
    for (model::CBCollectible* comic : comics)
        lists.inserts.push_back(comic->objectID());
    const QString synch = exportToFile(lists);
    // The item records name the database's identity and dates; those are masked.
    QString text = body(synch + u"/collection1.xml"_s);
    text.replace(QRegularExpression(u"<hash>[^<]*</hash>"_s), u"<hash>*</hash>"_s);
    EXPECT_EQ(text.toStdString(), golden(u"collection-inserts.xml"_s, text).toStdString());
    const QString lookup = body(synch + u"/lookupdata.xml"_s);
    EXPECT_EQ(lookup.toStdString(), golden(u"lookupdata.xml"_s, lookup).toStdString());
}

// An item's series record counts the comics of its series, and rendering the item in a context of
// its own, as each worker does, reads none of those comics: the store counts them.
TEST_F(CBMobileExportTest, AnItemsSeriesIsCountedWithoutReadingItsComics)
{
    model::Context& main = *document->context();
    const auto series = [&main](const QString& name) {
        return model::CBItem::objectWithEntityNameAndProperty(u"Series"_s, u"DisplayName"_s,
                                                              model::Value(name), main);
    };
    // A count of 1 could come from looking at the rendered comic alone; the series of four shows
    // that the others are counted too.
    const struct {
        QString series;
        int comics;
    } cases[] = {{u"Long Run"_s, 4}, {u"One Shot"_s, 1}};
    std::vector<std::pair<model::ObjectId, int>> rendered;
    for (const auto& c : cases) {
        model::CBItem* owner = series(c.series);
        for (int n = 0; n < c.comics; ++n)
            addComic(u"%1 %2"_s.arg(c.series).arg(n))
                ->setValueForKey(u"Series", model::Value(static_cast<model::Reflectable*>(owner)));
    }
    save();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.series.toStdString());
        // In the main context the comics are already in memory, so reading them would go unnoticed
        // there. A new context starts with nothing loaded and sees only what was saved above.
        model::Context fresh(*document->store(), document::documentSchemaMapping(),
                             model::Context::Role::Background);
        fresh.setEnvironment(main.environment());
        model::FetchRequest request{u"Comic"_s};
        // The titles are numbered from 0 within each series, so this finds exactly one comic of
        // the case.
        request.predicate =
            model::Predicate::parse(u"Title == %@"_s, {model::Value(c.series + u" 0"_s)});
        const std::vector<model::Object*> found = fresh.fetch(request).objects;
        ASSERT_EQ(found.size(), 1u);
        auto* comic = dynamic_cast<model::CBCollectible*>(found.front());
        const QString item = model::MobileRecord(metadata).toXML(*comic, u"item"_s);
        EXPECT_TRUE(item.contains(u"<issuecount>%1</issuecount>"_s.arg(c.comics)))
            << item.toStdString();
        auto* owner = dynamic_cast<model::Object*>(comic->valueForKey(u"Series").toObject());
        ASSERT_NE(owner, nullptr);
        // Checked after rendering: the series' list of comics is still a fault, which means that
        // neither the record nor the count loaded it.
        EXPECT_TRUE(owner->isFault(*owner->propertyNamed(u"BaseBookCollectibles")));
    }
}

TEST_F(CBMobileExportTest, ItemsRenderedInParallelAllArriveOnce)
{
    MobileExportLists lists;
    for (int n = 0; n < 40; ++n)
        addComic(u"Comic %1"_s.arg(n));
    save();
    model::FetchRequest request;
    request.entityName = u"Comic"_s;
    for (model::Object* object : document->context()->fetch(request).objects)
        lists.inserts.push_back(object->objectID());
    // Four workers share the 40 items. Only their number is checked, since this test makes no
    // demand on the order in which they arrive.
    const QString synch = exportToFile(lists, 4);
    const QString text = body(synch + u"/collection1.xml"_s);
    EXPECT_EQ(text.count(u"<item><id>"_s), qsizetype(lists.inserts.size()));
}

TEST_F(CBMobileExportTest, CoversFitTheBoxesOfTheResolution)
{
    const QString source = test::freshFolder(u"cover"_s) + u"/cover.png"_s;
    QImage image(1000, 1500, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(source));
    auto* comic = addComic(u"With cover"_s);
    comic->setValueForKey(u"FrontCover", source);
    // Cover files are named after this id, which is used for the lookups further down.
    const qint64 id = comic->uniqueID();
    save();

    struct Case {
        const char* device;
        bool toFile;
        QSize small, large;
    };
    // The image is 2:3 and keeps that shape inside each box. In the high boxes, 200 by 200 is
    // limited by height and gives 133 by 200, while 600 by 1000 is limited by width and gives 600
    // by 900. The low boxes are both limited by width: 78 gives a height of 117, and 320 gives
    // 480.
    const Case cases[] = {
        {"high device", false, {133, 200}, {600, 900}},
        {"low device", false, {78, 117}, {320, 480}},
        {"file with a low device chosen", true, {133, 200}, {600, 900}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        test::FakeMobileApp app(test::FakeMobileApp::Script::Normal,
                                test::freshFolder(u"received"_s));
        MobileExportTarget target;
        target.toFile = c.toFile;
        target.folder = destination;
        target.address = app.address();
        target.port = app.port();
        // The file case asks for the low resolution too, yet expects the high sizes: a package
        // written to a file does not follow the chosen device.
        target.imageResolution = QByteArray(c.device).startsWith("low") || c.toFile ? 1 : 0;
        MobileExportLists lists;
        lists.inserts = {comic->objectID()};
        Delegate delegate;
        const auto result = builder()->startExport(lists, target, delegate);
        ASSERT_EQ(result.outcome, Outcome::Succeeded) << result.message.toStdString();
        QString synch;
        if (c.toFile) {
            // The archive is unpacked into a subfolder that does not exist yet.
            synch = test::freshFolder(u"unpacked"_s) + u"/x"_s;
            ASSERT_TRUE(extractZipArchive(destination + u"/voravurerivud.ere"_s, synch).ok());
            synch += u"/synch"_s;
        } else {
            synch = app.unpackedFolder() + u"/synch"_s;
        }
        const QString name = QString::number(id) + u".jpg"_s;
        // The reader takes the size from the image file itself and returns an invalid size when it
        // cannot, so a missing cover fails here as well.
        EXPECT_EQ(QImageReader(synch + u"/small/"_s + name).size(), c.small);
        EXPECT_EQ(QImageReader(synch + u"/large/"_s + name).size(), c.large);
        // Only the low case expects a small cover 78 wide, so the expected size also tells which
        // resolution the header must name.
        const bool low = c.small.width() == 78;
        EXPECT_TRUE(readText(synch + u"/collection1.xml"_s)
                        .contains(low ? u"<resolution>low</resolution>"_s
                                      : u"<resolution>high</resolution>"_s));
        EXPECT_TRUE(readText(synch + u"/collection1.xml"_s).contains(u"<cover>yes</cover>"_s));
    }
}

TEST_F(CBMobileExportTest, AReplaceSentToTheAppNamesTheItemsToRecord)
{
    auto* a = addComic(u"A"_s);
    auto* b = addComic(u"B"_s);
    save();
    test::FakeMobileApp app(test::FakeMobileApp::Script::Normal, test::freshFolder(u"rx"_s));
    MobileExportTarget target;
    target.displayName = u"Pad on iPad: pad"_s;
    target.address = app.address();
    target.port = app.port();
    MobileExportLists lists;
    // The second comic is listed first, so the check on the first sent record shows that the
    // records follow the list and not the order of creation.
    lists.inserts = {b->objectID(), a->objectID()};
    Delegate delegate;
    const auto result = builder()->startExport(lists, target, delegate);
    ASSERT_EQ(result.outcome, Outcome::Succeeded) << result.message.toStdString();
    ASSERT_EQ(result.sentRecords.size(), 2u);
    EXPECT_EQ(result.sentRecords[0]->uniqueID(), b->uniqueID());
    EXPECT_TRUE(QFileInfo::exists(app.unpackedFolder() + u"/synch/lookupdata.xml"_s));
    EXPECT_NE(std::find(delegate.messages.begin(), delegate.messages.end(),
                        u"Connecting to Pad on iPad: pad"_s),
              delegate.messages.end());
    EXPECT_NE(
        std::find(delegate.messages.begin(), delegate.messages.end(), u"Sending collection"_s),
        delegate.messages.end());
}

TEST_F(CBMobileExportTest, FailuresAreReportedAndDeliverNothing)
{
    // The app answers "OK", which is not success.
    {
        test::FakeMobileApp app(test::FakeMobileApp::Script::UpperCaseOk);
        MobileExportTarget target;
        target.address = app.address();
        target.port = app.port();
        Delegate delegate;
        // Empty lists are enough here, because an empty replace is still built and delivered.
        const auto result = builder()->startExport({}, target, delegate);
        EXPECT_EQ(result.outcome, Outcome::Failed);
        EXPECT_TRUE(result.message.contains(u"did not accept"_s));
        EXPECT_TRUE(result.sentRecords.empty());
    }
    // Nobody listens.
    {
        quint16 port = 0;
        {
            test::FakeMobileApp gone;
            // The port was open a moment ago and is closed when the fake app leaves this block,
            // which gives a valid number that nobody is expected to answer.
            port = gone.port();
        }
        MobileExportTarget target;
        target.address = QHostAddress::LocalHost;
        target.port = port;
        Delegate delegate;
        const auto result = builder()->startExport({}, target, delegate);
        EXPECT_EQ(result.outcome, Outcome::Failed);
        EXPECT_TRUE(result.message.contains(u"Could not connect"_s));
    }
    // The archive cannot be written: nothing reaches the chosen folder.
    {
        // An archive left by the builds above would stop mkpath from making a folder of that name.
        // The folder inside it keeps the path from being replaced by a file or removed as an empty
        // folder.
        QFile::remove(support + u"/synch.zip"_s);
        ASSERT_TRUE(QDir().mkpath(support + u"/synch.zip/blocker"_s));
        Delegate delegate;
        const auto result = builder()->startExport({}, fileTarget(), delegate);
        EXPECT_EQ(result.outcome, Outcome::Failed);
        EXPECT_TRUE(result.message.contains(u"could not be made"_s));
        EXPECT_FALSE(QFileInfo::exists(destination + u"/voravurerivud.ere"_s));
        // The staging folder goes after a failure too, not only after a success or a cancel.
        EXPECT_FALSE(QFileInfo::exists(support + u"/synch"_s));
        QDir(support + u"/synch.zip"_s).removeRecursively();
    }
}

TEST_F(CBMobileExportTest, AnExistingFileIsReplacedAndAnUnreadableItemIsReported)
{
    QFile old(destination + u"/voravurerivud.ere"_s);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old package");
    old.close();
    auto* comic = addComic(u"Here"_s);
    save();
    MobileExportLists lists;
    // The second id has a valid entity but no saved row. It does not end the export: the outcome
    // is a success with a warning, and the id is listed as skipped.
    lists.inserts = {comic->objectID(), model::ObjectId{comic->objectID().entity, 99'999}};
    Delegate delegate;
    const auto result = builder(2)->startExport(lists, fileTarget(), delegate);
    ASSERT_EQ(result.outcome, Outcome::Succeeded) << result.message.toStdString();
    EXPECT_EQ(result.skippedIds, std::vector<qint64>{99'999});
    EXPECT_FALSE(result.warning.isEmpty());
    EXPECT_NE(readText(destination + u"/voravurerivud.ere"_s), u"old package"_s);
    // The package is the only file in the chosen folder, so replacing the old one leaves no
    // temporary or backup file beside it.
    EXPECT_EQ(QDir(destination).entryList(QDir::Files), QStringList{u"voravurerivud.ere"_s});
    const QString unpacked = test::freshFolder(u"u"_s) + u"/p"_s;
    ASSERT_TRUE(extractZipArchive(destination + u"/voravurerivud.ere"_s, unpacked).ok());
    // The skipped item leaves no empty record behind; only the comic that could be read is
    // written.
    EXPECT_EQ(readText(unpacked + u"/synch/collection1.xml"_s).count(u"<item><id>"_s), 1);
}

TEST_F(CBMobileExportTest, ACancelAtAnyPollLeavesNoStagingFolderOrArchive)
{
    auto* comic = addComic(u"One"_s);
    save();
    MobileExportLists lists;
    lists.inserts = {comic->objectID()};
    lists.deletes = {7};
    // Count the looks of a whole build, then cancel at each of them in turn.
    Delegate counting;
    // The limit must be positive for the polls to be counted, and so high that this build is never
    // cancelled.
    counting.cancelAt = 1'000'000;
    ASSERT_EQ(builder()->startExport(lists, fileTarget(), counting).outcome, Outcome::Succeeded);
    const int looks = counting.looks;
    // Guards the loop below, which would prove little if the build hardly ever polled.
    ASSERT_GT(looks, 5);
    // Relies on a build with one worker polling equally often each time: were a poll number not
    // reached, the export would succeed and the outcome check would fail.
    for (int at = 1; at <= looks; ++at) {
        SCOPED_TRACE(at);
        // The counting build left a finished package here, which the last check of the loop would
        // otherwise take for one left by the cancelled build.
        QFile::remove(destination + u"/voravurerivud.ere"_s);
        // A new delegate for each round, since the count of looks has to start at 0 again.
        Delegate delegate;
        delegate.cancelAt = at;
        const auto result = builder()->startExport(lists, fileTarget(), delegate);
        EXPECT_EQ(result.outcome, Outcome::Cancelled);
        EXPECT_FALSE(QFileInfo::exists(support + u"/synch"_s));
        EXPECT_FALSE(QFileInfo::exists(support + u"/synch.zip"_s));
        EXPECT_FALSE(QFileInfo::exists(destination + u"/voravurerivud.ere"_s));
    }
}

// The argument is the target's imageResolution, 1 for low and 0 for high. The boxes are upper
// limits and not final sizes: a large cover is bounded by its width unless it is taller than the
// box's own shape, 600 to 1000 for high.
TEST(CBMobileExportBoxesTest, LowAndHighBoxes)
{
    EXPECT_EQ(CBMobileExport::smallCoverBox(1), QSize(78, 200));
    EXPECT_EQ(CBMobileExport::largeCoverBox(1), QSize(320, 1000));
    EXPECT_EQ(CBMobileExport::smallCoverBox(0), QSize(200, 200));
    EXPECT_EQ(CBMobileExport::largeCoverBox(0), QSize(600, 1000));
}
