// Faults of the online database met by an add run started from the add window's own buttons,
// through the real transport against the loopback database and into a real package: whatever
// the server does, the run ends, a connection failure shows one alert, the progress text ends
// with what happened, and the store holds only whole comics.

#include "online/ResultFixture.h"

#include "document/BundleInfo.h"
#include "document/DatabasePackage.h"
#include "document/DocumentPreferences.h"
#include "document/DocumentSchema.h"
#include "document/OnlineItemAdder.h"
#include "document/PackageError.h"
#include "document/UserDefaults.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBSeries.h"
#include "model/store/Context.h"
#include "model/store/SchemaMapping.h"
#include "model/store/Store.h"
#include "online/AddWindowPresenter.h"
#include "online/CBAddController.h"
#include "online/DocumentAddTarget.h"
#include "online/ResultTreeModel.h"
#include "online/TitleTabPresenter.h"
#include "online/widgets/AddWindow.h"
#include "online/widgets/SearchTabPage.h"
#include "support/model/FakeModelEnvironment.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace cv
{
namespace
{

const QString kDetails = u"/details.php"_s;

class AddRunFaultTableTest : public test::ResultFixture
{
protected:
    AddRunFaultTableTest()
        : package(packageDir.filePath(u"Comics.vdxp"_s))
        , userDefaults(QString())
    {
        modelEnvironment.images = package.imagesPath();
        modelEnvironment.defaults.insert(u"kSearchPreferencesDownloadTitle"_s, 1);
        modelEnvironment.defaults.insert(u"kSearchPreferencesDownloadFrontCover"_s, 1);
    }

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
        pipeline =
            std::make_unique<CBAddController>(*target, alerts, &modelEnvironment.notifications);
        presenter = std::make_unique<AddWindowPresenter>(services, *pipeline, userDefaults,
                                                         supportDir.path());
        window = std::make_unique<AddWindow>(*presenter, userDefaults);
        window->show();
    }

    void TearDown() override
    {
        window.reset();
        presenter.reset();
        pipeline.reset();
    }

    SearchTabPage& titlePage() const { return *window->page(AddWindowPresenter::TitleTab); }

    // The user types a title, searches, and checks both series of the reply (their issues are
    // not fetched yet, so the run fetches each list, then each issue's details and cover).
    void searchAndCheckBothSeries()
    {
        SearchTabPage& page = titlePage();
        page.tab().queue().clear();
        page.entry()->setText(u"night"_s);
        QSignalSpy ended(&page.tab(), &SearchTabPresenter::passEnded);
        QTest::mouseClick(page.entryButton(), Qt::LeftButton);
        if (!page.tab().isPassRunning() && ended.isEmpty())
            QTest::mouseClick(page.searchAllButton(), Qt::LeftButton);
        ASSERT_TRUE(ended.count() > 0 || ended.wait(10000));
        ResultTreeModel& results = page.tab().results();
        ASSERT_EQ(results.rowCount(), 2);
        for (int row = 0; row < 2; ++row)
            ASSERT_TRUE(results.setData(results.index(row, 0), Qt::Checked, Qt::CheckStateRole));
        server.clearRequests();
    }

    // Adds with the button and waits for the run's end; false when it never ends.
    bool addAndWait()
    {
        QSignalSpy ended(pipeline.get(), &CBAddController::runDidEnd);
        QTest::mouseClick(titlePage().addSelectedButton(), Qt::LeftButton);
        return ended.count() > 0 || ended.wait(20000);
    }

    std::vector<model::CBComic*> comics()
    {
        model::FetchRequest request;
        request.entityName = u"Comic"_s;
        std::vector<model::CBComic*> result;
        for (model::Object* object : context->fetch(request).objects)
            result.push_back(dynamic_cast<model::CBComic*>(object));
        return result;
    }

    QTemporaryDir packageDir;
    QTemporaryDir supportDir;
    document::DatabasePackage package;
    model::test::FakeModelEnvironment modelEnvironment;
    std::unique_ptr<model::Store> store;
    std::unique_ptr<model::Context> context;
    std::unique_ptr<document::OnlineItemAdder> adder;
    std::unique_ptr<DocumentAddTarget> target;
    std::unique_ptr<CBAddController> pipeline;
    document::UserDefaults userDefaults;
    std::unique_ptr<AddWindowPresenter> presenter;
    std::unique_ptr<AddWindow> window;
};

// The run's /details.php requests, in order: Night Owl's list (1), Harbor Lights' list (2), then
// the issues each list queued at the end of the run: 5001-5003 (3-5) and 6001-6002 (6-7). A rule
// answering normally comes first, so the fault lands on request `at`.
void faultAt(test::FakeOnlineServer& server, int at, const test::FakeFaultRule& fault)
{
    if (at > 1)
        server.addFault({test::FakeFault::None, 0, kDetails, at - 1});
    test::FakeFaultRule rule = fault;
    rule.path = kDetails;
    // The network layer sends a GET whose connection was dropped once more; both are dropped.
    rule.count = fault.fault == test::FakeFault::Drop ? 2 : 1;
    server.addFault(rule);
}

TEST_F(AddRunFaultTableTest, EveryFaultEndsTheRunAndLeavesOnlyWholeComics)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        int comics;
        int alerts;
        QString progress; // the progress text begins with it
    };
    const QList<Case> cases{
        {"nothing wrong", [] {}, 5, 0, u"5 comics added"_s},
        {"server down",
         [&] {
             QTcpServer closed;
             closed.listen(QHostAddress::LocalHost);
             settings.queryHostValue = u"http://127.0.0.1:%1"_s.arg(closed.serverPort());
         },
         0, 1, u"0 comics added; adding stopped: 127.0.0.1:"_s},
        {"time-out of an issue list mid-run",
         [&] {
             setTimeoutMs(300);
             faultAt(server, 2, {test::FakeFault::None, 2000});
         },
         3, 0, u"3 comics added, 1 left out (Request timed out)"_s},
        // Two comics are in when the third one's details meet the dropped connection.
        {"dropped connection mid-run", [&] { faultAt(server, 5, {test::FakeFault::Drop}); }, 2, 1,
         u"2 comics added; adding stopped: 127.0.0.1:"_s},
        {"garbage issue list mid-run", [&] { faultAt(server, 2, {test::FakeFault::Garbage}); }, 3,
         0, u"3 comics added, 1 left out (Request failed (Server error))"_s},
        {"issue list that is not XML", [&] { faultAt(server, 1, {test::FakeFault::NotXml}); }, 2, 0,
         u"2 comics added, 1 left out (No issues found)"_s},
        {"details that are not XML", [&] { faultAt(server, 3, {test::FakeFault::NotXml}); }, 4, 0,
         u"4 comics added, 1 left out (The details could not be read)"_s},
        {"empty details", [&] { faultAt(server, 6, {test::FakeFault::EmptyBody}); }, 4, 0,
         u"4 comics added, 1 left out (Request failed (No internet connection?))"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window and package for each row.
        TearDown();
        for (model::CBComic* comic : comics())
            context->deleteObject(*comic);
        ASSERT_TRUE(context->save());
        pipeline = std::make_unique<CBAddController>(*target, alerts);
        presenter = std::make_unique<AddWindowPresenter>(services, *pipeline, userDefaults,
                                                         supportDir.path());
        window = std::make_unique<AddWindow>(*presenter, userDefaults);
        window->show();
        server.clearFaults();
        settings.queryHostValue = server.baseUrl();
        setTimeoutMs(10000);
        searchAndCheckBothSeries();
        alerts.shown.clear();

        c.arrange();
        ASSERT_TRUE(addAndWait());
        EXPECT_FALSE(pipeline->isRunning());
        QTest::qWait(50); // nothing more may follow the end
        EXPECT_EQ(static_cast<int>(alerts.shown.size()), c.alerts);
        if (!alerts.shown.isEmpty()) {
            EXPECT_EQ(alerts.shown.first().message, u"Internet Connection Error"_s);
        }
        const QString progress = window->progressLabel()->text();
        EXPECT_TRUE(progress.startsWith(c.progress)) << progress.toStdString();

        // Only whole comics: each has its title, series and front cover file.
        const std::vector<model::CBComic*> added = comics();
        EXPECT_EQ(static_cast<int>(added.size()), c.comics);
        for (const model::CBComic* comic : added) {
            EXPECT_FALSE(comic->valueForKey(u"Title").toString().isEmpty());
            EXPECT_NE(comic->Series(), nullptr);
            const QString front = comic->valueForKey(u"FrontCover").toString();
            EXPECT_FALSE(front.isEmpty());
            EXPECT_TRUE(QFile::exists(QDir(package.imagesPath()).filePath(front)));
        }
    }
    QTest::qWait(2100); // the delayed answer of the time-out row
    EXPECT_TRUE(filesInTemporaryFolder().isEmpty());
}

} // namespace
} // namespace cv
