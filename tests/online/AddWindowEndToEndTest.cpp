// The add window without widgets, end to end: a burst of scans opens it on its barcode tab, the
// queue is searched one query at a time through the loopback database, the checked issues are
// added into a real package, and the queue survives closing and opening the window again.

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
#include "online/AddWindowPresenter.h"
#include "online/BarcodeTabPresenter.h"
#include "online/CBAddController.h"
#include "online/CBSearchComic.h"
#include "online/DocumentAddTarget.h"
#include "online/QueuePanePreference.h"
#include "support/model/FakeModelEnvironment.h"
#include "support/ui/ManualScheduler.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace cv
{
namespace
{

// The codes differ only in the third digit from the end: 1, 2 and 3. The checks on search order
// and on what stays in the queue tell the rows apart by it.
const QString kCode1 = u"76194130012300111"_s;
const QString kCode2 = u"76194130012300211"_s;
const QString kCode3 = u"76194130012300311"_s;

// The application side of the scanner: the first batch makes the add window, which then counts
// as open until the test closes it.
class AddWindowRouter final : public document::BarcodeRouter, public document::OwnedBarcodeLookup
{
public:
    // Takes a function rather than a window because none exists yet when the fixture builds the
    // router; the window is made when the first batch arrives.
    explicit AddWindowRouter(std::function<AddWindowPresenter&()> window)
        : m_window(std::move(window))
    {
    }
    // Set by runAddWindow and cleared by the test after it closes the window, so in between the
    // intake sees a modal window running.
    bool isModalWindowRunning() const override { return open; }
    bool isEditWindowOpen() const override { return false; }
    void sendToEditWindow(const QStringList&) override {}
    bool isLoanManagerOpen() const override { return false; }
    void sendToLoanManager(const QStringList&) override {}
    // Asking for the window creates it if needed, so the codes can be delivered whether or not it
    // has been opened.
    void sendToAddWindow(const QStringList& barcodes) override
    {
        m_window().receiveBarcodes(barcodes);
    }
    void runAddWindow() override { open = true; }
    void beep() override {}
    // Owning nothing keeps the scans from being treated as items already in the collection.
    bool ownsItemWithBarcode(const QString&) const override { return false; }
    void showOwnedItem(const QString&) override {}

    bool open = false;

private:
    std::function<AddWindowPresenter&()> m_window;
};

class AddWindowEndToEndTest : public test::ResultFixture
{
protected:
    // The router's lambda only captures this and is not called here, so it may refer to the window
    // member, which is constructed later. The router is passed to the intake twice because it
    // plays both roles, routing and owned-item lookup.
    AddWindowEndToEndTest()
        : package(packageDir.filePath(u"Comics.vdxp"_s))
        , userDefaults(QString())
        , router([this]() -> AddWindowPresenter& { return addWindow(); })
        , intake(clock, userDefaults, router, router)
    {
        modelEnvironment.images = package.imagesPath();
        modelEnvironment.defaults.insert(u"kSearchPreferencesDownloadTitle"_s, 1);
        modelEnvironment.defaults.insert(u"kPreferencesAutoIncrementIndexNumber"_s, true);
    }

    // Builds a chain in which each object works on the one before: package, store, context, adder,
    // target, controller. The context gets its environment before the adder can use it.
    void SetUp() override
    {
        test::ResultFixture::SetUp();
        ASSERT_TRUE(supportDir.isValid());
        document::DocumentPreferences preferences;
        document::PackageError error;
        store = package.create(document::documentSchemaMapping(), preferences,
                               document::BundleInfo::userSeed(), &error);
        ASSERT_TRUE(store) << error.message.toStdString();
        context =
            std::make_unique<model::Context>(*store, document::documentSchemaMapping(),
                                             model::Context::Role::Main, &modelEnvironment.undo);
        context->setEnvironment(&modelEnvironment);
        adder = std::make_unique<document::OnlineItemAdder>(*context, metadata, alerts);
        target = std::make_unique<DocumentAddTarget>(*adder);
        controller =
            std::make_unique<CBAddController>(*target, alerts, &modelEnvironment.notifications);
    }

    void TearDown() override
    {
        // The window refers to the controller and the controller to the target, so they are taken
        // down from the outside in, the window first.
        window.reset();
        controller.reset();
    }

    // Creates the window on first use and returns the same one afterwards. After window.reset()
    // the next call makes a new one over the same folder and defaults, which is how the test
    // reopens it.
    AddWindowPresenter& addWindow()
    {
        if (!window)
            window = std::make_unique<AddWindowPresenter>(services, *controller, userDefaults,
                                                          supportDir.path());
        return *window;
    }

    // Returns plain pointers into the context, which must stay alive while they are used.
    std::vector<model::CBComic*> comics()
    {
        model::FetchRequest request;
        request.entityName = u"Comic"_s;
        std::vector<model::CBComic*> result;
        for (model::Object* object : context->fetch(request).objects)
            result.push_back(dynamic_cast<model::CBComic*>(object));
        return result;
    }

    // Declared before the package and the store, so the folder is deleted only after everything
    // that works inside it is gone.
    QTemporaryDir packageDir;
    QTemporaryDir supportDir;
    document::DatabasePackage package;
    model::test::FakeModelEnvironment modelEnvironment;
    std::unique_ptr<model::Store> store;
    std::unique_ptr<model::Context> context;
    std::unique_ptr<document::OnlineItemAdder> adder;
    std::unique_ptr<DocumentAddTarget> target;
    std::unique_ptr<CBAddController> controller;
    test::ManualScheduler clock;
    document::UserDefaults userDefaults;
    AddWindowRouter router;
    document::BarcodeIntake intake;
    // Declared last, so it is destroyed before the controller, defaults and router it works with.
    std::unique_ptr<AddWindowPresenter> window;
};

TEST_F(AddWindowEndToEndTest, ScansAreSearchedOneByOneAddedAndTheQueueOutlivesTheWindow)
{
    for (const QString& code : {kCode1, kCode2, kCode3}) {
        intake.receiveBarcodes({code});
        clock.advance(400ms);
    }
    // The scheduler moves only when told to. A full burst gap without another scan ends the burst
    // and lets the intake deliver what it holds.
    clock.advance(document::BarcodeIntake::kBurstGap);
    ASSERT_TRUE(window);
    EXPECT_TRUE(router.open);
    EXPECT_EQ(window->currentTab(), AddWindowPresenter::BarcodeTab);
    // Belongs to the window, so this reference may not be used after window.reset() further down.
    QueueModel& queue = window->barcodeTab().queue();
    ASSERT_EQ(queue.count(), 3);

    // Every status each row shows, and how many queries ran at once.
    QList<QStringList> statuses(3);
    int mostRunning = 0;
    // Each change is looked at as it happens. A row's status is noted only when it differs from
    // the last one noted, and the rows searching at that moment are counted to keep the highest
    // number.
    QObject::connect(&queue, &QAbstractItemModel::dataChanged, [&](const QModelIndex& topLeft) {
        const CBSearchComic* search = queue.searchAt(topLeft.row());
        QStringList& seen = statuses[topLeft.row()];
        if (seen.isEmpty() || seen.last() != search->searchStatus())
            seen << search->searchStatus();
        int running = 0;
        for (int row = 0; row < queue.count(); ++row)
            running += queue.searchAt(row)->isSearching() ? 1 : 0;
        mostRunning = std::max(mostRunning, running);
    });
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(queue.searchAt(row)->searchStatus(), u"Not Searched"_s);

    // Created before searchAll, so an end of the pass cannot slip by before the wait begins.
    QSignalSpy passEnded(&window->barcodeTab(), &SearchTabPresenter::passEnded);
    window->barcodeTab().searchAll();
    ASSERT_TRUE(passEnded.wait(10000));
    EXPECT_EQ(mostRunning, 1);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(statuses[row],
                  (QStringList{u"Searching..."_s, u"Processing..."_s, u"1 Result"_s}))
            << row;
    QStringList searched;
    for (const test::FakeOnlineRequest& request : server.requests()) {
        // Index 11 holds the barcode in a series search; the order of these requests shows that
        // the queue is worked from top to bottom.
        if (request.path == u"/searchseries.php"_s)
            searched << request.items.value(11);
    }
    EXPECT_EQ(searched, (QStringList{kCode1, kCode2, kCode3}));

    // The last reply is shown; the add takes the checked issues of every searched query. The
    // user unchecks the third code's issue, so its query is not added.
    window->barcodeTab().showQuery(2);
    ASSERT_EQ(window->barcodeTab().shownResults().size(), 1u);
    // The shown rows are the queue's own results, not a copy made for display: unchecking them
    // here is what keeps this query out of the add.
    for (const auto& issue : window->barcodeTab().shownResults().front()->children())
        issue->setIsChecked(CBSearchResult::Unchecked);
    bool quickFilled = false;
    // The assignment both records the call and returns true.
    window->setQuickFill([&] { return quickFilled = true; });
    QSignalSpy ended(controller.get(), &CBAddController::runDidEnd);
    // Three queries with one issue each, less the unchecked one, give 2. The number is returned at
    // once, while the run itself ends later.
    EXPECT_EQ(window->addChecked(), 2);
    EXPECT_TRUE(quickFilled);
    ASSERT_TRUE(ended.wait(20000));
    const std::vector<model::CBComic*> added = comics();
    ASSERT_EQ(added.size(), 2u);
    // The added queries have left the queue; the one not added stays.
    ASSERT_EQ(queue.count(), 1);
    EXPECT_EQ(queue.searchAt(0)->barcode(), kCode3);
    for (const model::CBComic* comic : added) {
        // The comic stores the cover's name relative to the package's images folder. That the file
        // is there after the run shows that it was taken into the package and not left as a
        // temporary download.
        const QString front = comic->valueForKey(u"FrontCover").toString();
        EXPECT_FALSE(front.isEmpty());
        EXPECT_TRUE(QFile::exists(QDir(package.imagesPath()).filePath(front)));
    }

    window->setQueueVisible(true);
    // Closing writes the remaining queue to the support folder and the pane's visibility to the
    // defaults; both are checked before the window object is destroyed.
    ASSERT_TRUE(window->close());
    router.open = false;
    EXPECT_TRUE(QFile::exists(supportDir.filePath(u"ComicSearchBarcodeController_searches.tav"_s)));
    EXPECT_EQ(userDefaults.integerValue(QLatin1String(QueuePanePreference::kShowQueueKey)), 1);

    // Without this addWindow would return the old window with its queue still in memory, and
    // nothing would be read back from the file.
    window.reset();
    // The count to compare with after reopening: showing the stored reply must leave it unchanged.
    const int requestsBefore = static_cast<int>(server.requests().size());
    AddWindowPresenter& reopened = addWindow();
    ASSERT_EQ(reopened.barcodeTab().queue().count(), 1);
    EXPECT_EQ(reopened.barcodeTab().queue().searchAt(0)->barcode(), kCode3);
    // A searched query shows its stored reply again without asking the server.
    reopened.barcodeTab().showQuery(0);
    EXPECT_EQ(reopened.barcodeTab().shownResults().size(), 1u);
    EXPECT_EQ(static_cast<int>(server.requests().size()), requestsBefore);

    // With nothing checked the add takes the selected issue, the queue pane open or not.
    ASSERT_TRUE(reopened.isQueueVisible());
    const CBSearchResult& series = *reopened.barcodeTab().shownResults().front();
    // Clears any checks first, because a checked issue would be taken in place of the selected
    // one.
    for (const auto& issue : series.children())
        issue->setIsChecked(CBSearchResult::Unchecked);
    reopened.selectTab(AddWindowPresenter::BarcodeTab);
    reopened.barcodeTab().setSelectedResult(series.children().front().get());
    QSignalSpy reopenedEnded(controller.get(), &CBAddController::runDidEnd);
    EXPECT_EQ(reopened.addChecked(), 1);
    ASSERT_TRUE(reopenedEnded.wait(20000));
    // Two comics from the first run and the selected one from this run make 3.
    EXPECT_EQ(comics().size(), 3u);
}

} // namespace
} // namespace cv
