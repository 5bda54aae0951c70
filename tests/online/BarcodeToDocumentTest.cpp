// The road of a scanned barcode, without windows: scans batched by the intake, one query per
// code served one at a time by the loopback database, the matched issues added with their
// details and covers into a real package, which shows them again when it is reopened.

#include "ResultFixture.h"

#include "document/BarcodeIntake.h"
#include "document/BarcodeRouter.h"
#include "document/BundleInfo.h"
#include "document/DatabasePackage.h"
#include "document/DocumentPreferences.h"
#include "document/DocumentSchema.h"
#include "document/OnlineItemAdder.h"
#include "document/OwnedBarcodeLookup.h"
#include "document/PackageError.h"
#include "document/UserDefaults.h"
#include "model/entities/CBComic.h"
#include "model/store/Context.h"
#include "model/store/SchemaMapping.h"
#include "model/store/Store.h"
#include "online/BarcodeSearchQueue.h"
#include "online/CBAddController.h"
#include "online/DocumentAddTarget.h"
#include "support/model/FakeModelEnvironment.h"
#include "support/ui/ManualScheduler.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace cv
{
namespace
{

// The three codes lead to the issues 1, 2 and 3 of one series. The titles, numbers and ids 5001 to
// 5003 checked below depend on this order.
const QString kBarcode1 = u"76194130012300111"_s;
const QString kBarcode2 = u"76194130012300211"_s;
const QString kBarcode3 = u"76194130012300311"_s;

// The add window without widgets: batches go to the barcode queue; the window counts as
// running modally from its first batch until the test closes it.
class HeadlessAddWindow final : public document::BarcodeRouter, public document::OwnedBarcodeLookup
{
public:
    // Keeps a reference to the queue, which is why the fixture declares the queue before the
    // window.
    explicit HeadlessAddWindow(BarcodeSearchQueue& queue)
        : m_queue(queue)
    {
    }
    bool isModalWindowRunning() const override { return open; }
    // With the edit window and the loan manager both reported closed, the add window is the one
    // place left for a batch.
    bool isEditWindowOpen() const override { return false; }
    void sendToEditWindow(const QStringList&) override {}
    bool isLoanManagerOpen() const override { return false; }
    void sendToLoanManager(const QStringList&) override {}
    // Notes the batch for the test and passes it straight on to the search queue.
    void sendToAddWindow(const QStringList& barcodes) override
    {
        batches << barcodes;
        m_queue.receiveBarcodes(barcodes);
    }
    // Sets the flag and returns at once, so the test goes on while the window counts as open.
    void runAddWindow() override { open = true; }
    void beep() override {}
    // Claims that nothing is owned, so a code is searched even when its comic is already in the
    // collection; the question about the duplicate then comes up during the add.
    bool ownsItemWithBarcode(const QString&) const override { return false; }
    void showOwnedItem(const QString&) override {}

    QList<QStringList> batches;
    bool open = false;

private:
    BarcodeSearchQueue& m_queue;
};

// Holds the whole chain from scan to package. The intake sends batches to the window, the window
// feeds the queue, and the controller passes ticked results through the target and the adder into
// the context. Only the clock and the model environment are test doubles on this side; the package
// is a real one in a temporary folder.
class BarcodeToDocumentTest : public test::ResultFixture
{
protected:
    BarcodeToDocumentTest()
        : package(packageDir.filePath(u"Comics.vdxp"_s))
        , intakeDefaults(QString())
        , queue(services)
        , window(queue)
        , intake(clock, intakeDefaults, window, window)
    {
        // Points the model at the package's own image folder, where the tests later look for the
        // covers.
        modelEnvironment.images = package.imagesPath();
        // The title check further down needs the title download to be switched on.
        for (const char* key :
             {"kSearchPreferencesDownloadTitle", "kSearchPreferencesDownloadPlot"})
            modelEnvironment.defaults.insert(QString::fromLatin1(key), 1);
        // Each new comic takes the next running number.
        modelEnvironment.defaults.insert(u"kPreferencesAutoIncrementIndexNumber"_s, true);
    }

    void SetUp() override
    {
        test::ResultFixture::SetUp();
        document::DocumentPreferences preferences;
        document::PackageError error;
        store = package.create(document::documentSchemaMapping(), preferences,
                               document::BundleInfo::userSeed(), &error);
        // A fatal failure in SetUp() keeps the test body from running, so no test works with a
        // null store.
        ASSERT_TRUE(store) << error.message.toStdString();
        openContext();
    }

    // Builds context, adder, target and controller in this order, because each is given a
    // reference to the one before. SetUp() and reopen() share it, so both work on the same kind of
    // chain.
    void openContext()
    {
        context =
            std::make_unique<model::Context>(*store, document::documentSchemaMapping(),
                                             model::Context::Role::Main, &modelEnvironment.undo);
        context->setEnvironment(&modelEnvironment);
        adder = std::make_unique<document::OnlineItemAdder>(*context, metadata, alerts);
        target = std::make_unique<DocumentAddTarget>(*adder);
        controller =
            std::make_unique<CBAddController>(*target, alerts, &modelEnvironment.notifications);
    }

    // Takes the chain down in reverse, so that nothing outlives what it refers to, and lets go of
    // the store last. What the new context shows can then only have come from the package on disk.
    void reopen()
    {
        controller.reset();
        target.reset();
        adder.reset();
        context.reset();
        store.reset();
        document::PackageError error;
        store = package.openStore(document::documentSchemaMapping().schema(), &error);
        ASSERT_TRUE(store) << error.message.toStdString();
        openContext();
    }

    // Scans the codes `gap` apart, then lets the burst timer run out.
    void scan(const QStringList& codes, std::chrono::milliseconds gap)
    {
        // Codes land in one batch as long as `gap` is shorter than the burst gap. Two codes 300 ms
        // apart make one batch, which goes out with the last advance after the loop.
        for (const QString& code : codes) {
            intake.receiveBarcodes({code});
            clock.advance(gap);
        }
        clock.advance(document::BarcodeIntake::kBurstGap);
    }
    bool waitForQueue() const
    {
        // Both conditions are needed: between two queries none may be running although codes still
        // wait, and while the last one runs nothing waits any more.
        return QTest::qWaitFor([&] { return !queue.isSearching() && queue.waitingCount() == 0; },
                               10000);
    }
    bool addChecked()
    {
        // Stops here if nothing was handed over, since no run would then end and the wait below
        // would last its full 20 seconds.
        if (queue.queueCheckedResults(*controller) == 0)
            return false;
        QSignalSpy ended(controller.get(), &CBAddController::runDidEnd);
        controller->startAdding();
        return ended.wait(20000);
    }
    // Sorted by an id that is text; 5001 to 5003 have the same length, so the text order is also
    // the number order and the tests can go by index.
    std::vector<model::CBComic*> comics()
    {
        model::FetchRequest request;
        request.entityName = u"Comic"_s;
        request.sortDescriptors = {model::SortDescriptor(u"TAVID"_s, true)};
        std::vector<model::CBComic*> result;
        for (model::Object* object : context->fetch(request).objects)
            result.push_back(dynamic_cast<model::CBComic*>(object));
        return result;
    }
    QStringList imageFiles() const { return QDir(package.imagesPath()).entryList(QDir::Files); }

    // The order of these members matters. Each object is constructed after those it refers to, as
    // the package after its folder and the intake after the clock and the window, and is destroyed
    // before them.
    QTemporaryDir packageDir;
    document::DatabasePackage package;
    model::test::FakeModelEnvironment modelEnvironment;
    std::unique_ptr<model::Store> store;
    std::unique_ptr<model::Context> context;
    std::unique_ptr<document::OnlineItemAdder> adder;
    std::unique_ptr<DocumentAddTarget> target;
    std::unique_ptr<CBAddController> controller;
    // Time moves only when a test calls advance(), so burst gaps are exact and cost no real
    // waiting.
    test::ManualScheduler clock;
    document::UserDefaults intakeDefaults;
    BarcodeSearchQueue queue;
    HeadlessAddWindow window;
    document::BarcodeIntake intake;
};

TEST_F(BarcodeToDocumentTest, ThreeScansBecomeThreeComicsWithTheirCovers)
{
    int finishedNotices = 0;
    const model::ObserverHandle observer = modelEnvironment.notifications.addObserver(
        QString::fromLatin1(CBAddController::kFinishedAddingNotification),
        [&](const model::Notification&) { ++finishedNotices; });

    // Each scan starts the burst gap of one second anew. The scans come at 0, 400 and 800 ms, so
    // at 1799 ms there is still no batch, and at 1800 ms, one second after the last scan, all
    // three arrive together.
    intake.receiveBarcodes({kBarcode1});
    clock.advance(400ms);
    intake.receiveBarcodes({u"7619413 0012300211"_s});
    clock.advance(400ms);
    intake.receiveBarcodes({kBarcode3});
    clock.advance(999ms);
    EXPECT_TRUE(window.batches.isEmpty());
    clock.advance(1ms);
    ASSERT_EQ(window.batches.size(), 1);
    EXPECT_EQ(window.batches.front(), (QStringList{kBarcode1, kBarcode2, kBarcode3}));

    ASSERT_TRUE(waitForQueue());
    ASSERT_EQ(queue.finished().size(), 3u);
    QStringList searched;
    // Item 11 of a search request holds the barcode, as the comparison below confirms.
    for (const test::FakeOnlineRequest& request : server.requests())
        searched << request.items.value(11);
    EXPECT_EQ(searched, (QStringList{kBarcode1, kBarcode2, kBarcode3}));
    // Never more than one request at a time, although three codes arrived in one batch.
    EXPECT_EQ(server.maxInFlight(), 1);

    server.clearRequests();
    ASSERT_TRUE(addChecked());
    EXPECT_EQ(server.maxInFlight(), 1);
    EXPECT_EQ(controller->addedCount(), 3);

    // A lambda, so the same checks run on the live context and on the reopened one. An ASSERT in
    // here leaves only the lambda; the test itself goes on.
    const auto check = [&](const char* when) {
        const std::vector<model::CBComic*> added = comics();
        ASSERT_EQ(added.size(), 3u) << when;
        const QStringList titles{u"First Flight"_s, u"Into the Dark"_s, u"Dawn Patrol"_s};
        // A set drops repeated values, so a size of 3 at the end means three different numbers.
        QSet<qint64> indexes;
        for (int i = 0; i < 3; ++i) {
            const model::CBComic& comic = *added[static_cast<size_t>(i)];
            EXPECT_EQ(comic.Title(), titles[i]) << when;
            // A missing number becomes 0, which matches none of the expected 1 to 3.
            EXPECT_EQ(comic.IssueNumber().value_or(0), i + 1) << when;
            EXPECT_EQ(comic.TAVID(), QString::number(5001 + i)) << when;
            EXPECT_EQ(comic.valueForKeyPath(u"Series.DisplayName").toString(), u"Night Owl"_s)
                << when;
            EXPECT_EQ(comic.valueForKeyPath(u"Series.TavID").toString(), u"100"_s) << when;
            for (const char16_t* key : {u"FrontCover", u"BackCover"}) {
                const QString name = comic.valueForKey(QStringView(key)).toString();
                EXPECT_FALSE(name.isEmpty()) << when;
                EXPECT_TRUE(QFile::exists(QDir(package.imagesPath()).filePath(name))) << when;
            }
            indexes.insert(comic.valueForKey(u"Index").toInt());
        }
        EXPECT_EQ(indexes.size(), 3) << when; // numbered one by one
        // Three comics with a front and a back cover each make six files, so a left-over image
        // would show here.
        EXPECT_EQ(imageFiles().size(), 6) << when;
    };
    check("after adding");
    EXPECT_TRUE(filesInTemporaryFolder().isEmpty());
    // Lets pending events run, so that a second notice arriving late would be counted too.
    QTest::qWait(20);
    EXPECT_EQ(finishedNotices, 1);
    EXPECT_TRUE(alerts.shown.isEmpty());

    reopen();
    check("after reopening");
}

// The add window is open and an add is running: codes scanned now go to its queue and are
// added by the next add, not dropped.
TEST_F(BarcodeToDocumentTest, ScansDuringAnAddAreKept)
{
    // The codes are 300 ms apart and so form the first batch; the third code scanned later is the
    // second.
    scan({kBarcode1, kBarcode2}, 300ms);
    ASSERT_TRUE(waitForQueue());
    // The steps of addChecked() are spelled out here because the test has to scan between the
    // start of the run and its end.
    ASSERT_EQ(queue.queueCheckedResults(*controller), 2);
    QSignalSpy ended(controller.get(), &CBAddController::runDidEnd);
    controller->startAdding();
    // Makes sure that the scan on the next line really falls into the running add.
    ASSERT_TRUE(controller->isRunning());
    scan({kBarcode3}, 0ms);
    EXPECT_EQ(window.batches.size(), 2);
    ASSERT_TRUE(ended.wait(20000));
    ASSERT_TRUE(waitForQueue());
    // The running add keeps to the two results it was given; the third comic has been searched but
    // not added.
    EXPECT_EQ(comics().size(), 2u);

    ASSERT_TRUE(addChecked());
    // The second add brings only the new comic: the two added before are not added again.
    EXPECT_EQ(comics().size(), 3u);
}

TEST_F(BarcodeToDocumentTest, AComicAlreadyOwnedIsAddedAgainOnlyWhenTheUserSaysSo)
{
    scan({kBarcode1}, 0ms);
    ASSERT_TRUE(waitForQueue());
    ASSERT_TRUE(addChecked());
    ASSERT_EQ(comics().size(), 1u);

    struct Case {
        int answer; // 0 "Yes", 1 "No"
        size_t comicsAfter;
    };
    // "No" has to come first: it leaves one comic, and "Yes" then makes two. The other way round
    // the expected counts would not fit.
    for (const Case& c : {Case{1, 1u}, Case{0, 2u}}) {
        // Drops the finished query of the scan before, so that only the result of the new scan is
        // handed over.
        queue.clearFinished();
        alerts.shown.clear();
        alerts.answers = {c.answer};
        scan({kBarcode1}, 0ms);
        ASSERT_TRUE(waitForQueue());
        // A run ends normally even if the user refuses its only comic, so this holds for both
        // answers.
        ASSERT_TRUE(addChecked());
        ASSERT_EQ(alerts.shown.size(), 1);
        EXPECT_EQ(alerts.shown.front().title, u"Already in Collection"_s);
        EXPECT_EQ(alerts.shown.front().buttons, (QStringList{u"Yes"_s, u"No"_s}));
        EXPECT_EQ(comics().size(), c.comicsAfter);
        // The temporary folder has to be empty after a refusal as well as after an add.
        EXPECT_TRUE(filesInTemporaryFolder().isEmpty());
    }
    // "Yes" made a second comic with a number of its own.
    const auto both = comics();
    EXPECT_NE(both[0]->valueForKey(u"UniqueID"), both[1]->valueForKey(u"UniqueID"));
    // Two comics with two covers each: the second copy has files of its own, and the refused one
    // left none.
    EXPECT_EQ(imageFiles().size(), 4);
}

} // namespace
} // namespace cv
