// The online journeys of a document window when the online database fails them: the server is
// down, stalls past the time-out the settings file gives, closes the connection half-way through
// a reply, answers bytes that are no reply, or a reply that is not XML; and an add run whose
// second fetch fails half-way. Each journey runs from the menus as a user takes it; whatever the
// fault, the work ends, the user reads what failed (never progress or success), the store holds
// only what it held before (or the whole comics added before a run stopped), and the next search
// against a healthy server succeeds.

#include "OnlineJourneyFixture.h"

#include "app/wiring/WindowAddWindow.h"
#include "document/MenuValidation.h"
#include "document/UserDefaults.h"
#include "model/core/Value.h"
#include "model/entities/CBItem.h"
#include "online/AddWindowPresenter.h"
#include "online/CBAddController.h"
#include "online/CBSearchResult.h"
#include "online/ReleaseListPresenter.h"
#include "online/SearchTabPresenter.h"
#include "online/widgets/AddWindow.h"
#include "online/widgets/AddWindowHost.h"
#include "online/widgets/LinkWindow.h"
#include "online/widgets/SearchImagesWindow.h"
#include "online/widgets/SearchTabPage.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace cv::app
{
namespace
{

enum class Journey {
    AddByTitle,
    ScannedBurst,
    AddAsPaperback,
    NewReleases,
    DailyUpdates,
    Link,
    Update,
    Submit,
    FindCover,
};

enum class Fault {
    ServerDown,
    TimeOut,
    Dropped, // the connection closes half-way through the reply
    Garbage,
    NotXml,
    FetchFailsMidRun, // an add run's second details request meets a dropped connection
};

const char* nameOf(Journey journey)
{
    static const char* const names[] = {"AddByTitle",  "ScannedBurst", "AddAsPaperback",
                                        "NewReleases", "DailyUpdates", "Link",
                                        "Update",      "Submit",       "FindCover"};
    return names[static_cast<int>(journey)];
}

const char* nameOf(Fault fault)
{
    static const char* const names[] = {"ServerDown", "TimeOut", "Dropped",
                                        "Garbage",    "NotXml",  "FetchFailsMidRun"};
    return names[static_cast<int>(fault)];
}

bool isAddRun(Journey journey)
{
    return journey == Journey::AddByTitle || journey == Journey::ScannedBurst ||
           journey == Journey::AddAsPaperback;
}

bool isConnectionFailure(Fault fault)
{
    return fault == Fault::ServerDown || fault == Fault::Dropped ||
           fault == Fault::FetchFailsMidRun;
}

const QString kCodes[] = {u"76194130012300111"_s, u"76194130012300211"_s, u"76194130012300311"_s};

// A comic's stored fields, as text, for comparing the store before and after.
std::string fieldsOf(const model::CBComic& comic)
{
    QStringList fields;
    for (const char* key : {"TAVID", "Title", "IssueNumber", "Plot", "FrontCover", "BackCover",
                            "NumberOfPages", "ReleaseYear", "IsTPB", "Barcode"})
        fields.append(comic.valueForKey(QString::fromLatin1(key)).toString());
    fields.append(comic.seriesString());
    fields.append(QString::number(comic.valueForKey(u"Stories").toObjects().size()));
    return fields.join(u'|').toStdString();
}

using Param = std::tuple<Journey, Fault>;

class OnlineFaultJourneyTest : public OnlineJourneyFixture,
                               public ::testing::WithParamInterface<Param>
{
protected:
    static constexpr double kTimeOutSeconds = 1.5;

    void SetUp() override
    {
        // As the user sets it in the settings, before the window reads it.
        ASSERT_TRUE(
            defaults.setValue(QLatin1String(OnlineSettingsKeys::kTimeOut), kTimeOutSeconds));
        OnlineJourneyFixture::SetUp();
        // Every question the journey may ask is answered with its first button.
        for (int i = 0; i < 4; ++i)
            alerts.answerNext(0);
    }

    Journey journey() const { return std::get<0>(GetParam()); }
    Fault fault() const { return std::get<1>(GetParam()); }

    CBAddController& pipeline() const
    {
        return commands().addWindow().host().presenter().pipeline();
    }

    // The fault starts here: every request of the journey from now on meets it.
    void breakServer()
    {
        switch (fault()) {
        case Fault::ServerDown:
            server.stopListening();
            break;
        case Fault::TimeOut:
            server.addFault({test::FakeFault::None, 60000});
            break;
        case Fault::Dropped:
            server.addFault({test::FakeFault::CutShort});
            break;
        case Fault::Garbage:
            server.addFault({test::FakeFault::Garbage});
            break;
        case Fault::NotXml:
            server.addFault({test::FakeFault::NotXml});
            break;
        case Fault::FetchFailsMidRun:
            // A title add's second details request: the second series' issue list (the
            // scanned runs meet theirs on a cover, see addScanned()).
            server.addFault({test::FakeFault::None, 0, u"/details.php"_s, 1});
            // The network layer sends a GET whose connection was dropped once more.
            server.addFault({test::FakeFault::Drop, 0, u"/details.php"_s, 2});
            break;
        }
    }

    void mendServer()
    {
        server.clearFaults();
        ASSERT_TRUE(server.resumeListening());
    }

    // A stored comic linked to the online issue "First Flight", with its series, for the
    // journeys that start from a comic of the list; unlinked for the link journey.
    void storeComic()
    {
        auto* comic = dynamic_cast<model::CBComic*>(
            model::CBItem::newObjectWithEntityName(u"Comic"_s, context()));
        ASSERT_TRUE(comic);
        comic->setTitle(u"First Flight"_s);
        comic->setValueForKey(u"Plot", model::Value(u"Kept by hand."_s));
        comic->setTAVID(journey() == Journey::Link ? u"0"_s : u"5001"_s);
        comic->setSeriesString(u"Night Owl"_s);
        QString error;
        ASSERT_TRUE(context().save(&error)) << error.toStdString();
        lists().reloadOutlineView();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                lists().selectObjects({comic});
                QCoreApplication::processEvents();
                return lists().selection().selectedItems() == model::ObjectList{comic};
            },
            5000));
    }

    std::vector<std::string> storeSnapshot() const
    {
        std::vector<std::string> snapshot;
        for (const model::CBComic* comic : comics())
            snapshot.push_back(fieldsOf(*comic));
        std::sort(snapshot.begin(), snapshot.end());
        return snapshot;
    }

    // Types `text` into a tab's entry line and searches it; waits for the pass to end.
    static void search(SearchTabPage& page, const QString& text)
    {
        page.entry()->clear();
        QTest::keyClicks(page.entry(), text);
        QTest::mouseClick(page.entryButton(), Qt::LeftButton);
        if (!page.tab().isPassRunning() && page.searchAllButton()->isEnabled())
            QTest::mouseClick(page.searchAllButton(), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page.tab().isPassRunning(); }, 10000));
    }

    // Starts the add run with `click` and answers the progress line once the run has ended.
    QString runAdd(AddWindow& window, const std::function<void()>& click)
    {
        QSignalSpy ended(&pipeline(), &CBAddController::runDidEnd);
        click();
        EXPECT_TRUE(ended.count() > 0 || ended.wait(30000));
        EXPECT_FALSE(pipeline().isRunning());
        const auto* bar = window.findChild<QProgressBar*>();
        EXPECT_TRUE(bar && !bar->isVisible());
        return window.progressLabel()->text();
    }

    QString addByTitle(AddWindow& window)
    {
        window.tabAction(AddWindowPresenter::TitleTab)->trigger();
        SearchTabPage& page = *window.page(AddWindowPresenter::TitleTab);
        search(page, u"Night Owl"_s);
        // Both series of the reply; the run fetches their issue lists, then each issue.
        for (const auto& row : page.tab().shownResults())
            row->setIsChecked(CBSearchResult::Checked);
        page.updateButtons();
        breakServer();
        return runAdd(window, [&] { QTest::mouseClick(page.addSelectedButton(), Qt::LeftButton); });
    }

    // Searches the three scanned codes. With the server broken from the start the searches meet
    // the fault and the tab's status says so; in the mid-run case the codes are found, and the
    // run's second cover download meets a dropped connection.
    QString addScanned(AddWindow& window, bool asPaperback)
    {
        SearchTabPage& page = *window.page(AddWindowPresenter::BarcodeTab);
        SearchTabPresenter& tab = page.tab();
        EXPECT_TRUE(QTest::qWaitFor([&] { return tab.queue().count() == 3; }, 5000));
        if (!tab.isPassRunning())
            QTest::mouseClick(page.searchAllButton(), Qt::LeftButton);
        // The pass has ended, and so has every request it sent (the details of the codes found).
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return !tab.isPassRunning() &&
                       server.answeredCount() == static_cast<int>(server.requests().size());
            },
            20000));
        QCoreApplication::processEvents();
        if (fault() != Fault::FetchFailsMidRun)
            return page.statusLabel()->text();
        page.updateButtons();
        // Every request for the second cover is dropped, not only the next two: the result
        // previews fetch the same pictures in the background and could use up a counted rule
        // before the run's own download comes.
        server.addFault({test::FakeFault::Drop, 0, u"/images/5002-front.png"_s});
        return runAdd(window, [&] {
            if (asPaperback)
                emit page.addAsPaperbackRequested();
            else
                QTest::mouseClick(page.addSelectedButton(), Qt::LeftButton);
        });
    }

    // Opens a list tab, which asks for its list at once, and answers its status line once the
    // request has ended.
    QString openListTab(AddWindow& window, int tabIndex)
    {
        window.tabAction(tabIndex)->trigger();
        SearchTabPage& page = *window.page(tabIndex);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page.tab().isSearching(); }, 10000));
        QCoreApplication::processEvents();
        return page.statusLabel()->text();
    }

    // Runs the journey against the broken server; answers the text the user reads at its end.
    QString runJourney()
    {
        QString endText;
        switch (journey()) {
        case Journey::AddByTitle:
        case Journey::NewReleases:
        case Journey::DailyUpdates:
            whenModal<AddWindow>([&](AddWindow& window) {
                if (journey() == Journey::AddByTitle) {
                    endText = addByTitle(window);
                } else {
                    breakServer();
                    endText = openListTab(window, journey() == Journey::NewReleases
                                                      ? AddWindowPresenter::NewReleasesTab
                                                      : AddWindowPresenter::DailyUpdatesTab);
                }
                window.commitWindow();
            });
            EXPECT_TRUE(trigger(u"addAutomatically"_s));
            break;
        case Journey::ScannedBurst:
        case Journey::AddAsPaperback: {
            if (fault() != Fault::FetchFailsMidRun)
                breakServer();
            bool done = false;
            whenModal<AddWindow>([&](AddWindow& window) {
                endText = addScanned(window, journey() == Journey::AddAsPaperback);
                if (window.isVisible())
                    window.commitWindow();
                done = true;
            });
            for (const QString& code : kCodes)
                commands().addWindow().barcodes().receiveBarcodes({code});
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return done && !QApplication::activeModalWidget(); }, 60000));
            break;
        }
        case Journey::Link:
            breakServer();
            whenModal<LinkWindow>([&](LinkWindow& window) {
                auto* status = window.findChild<QLabel*>(u"statusLine"_s);
                EXPECT_TRUE(QTest::qWaitFor(
                    [&] {
                        const QString text = status->text();
                        return !text.isEmpty() && text != u"Searching..."_s &&
                               text != u"Processing..."_s;
                    },
                    10000));
                endText = status->text();
                window.reject();
            });
            EXPECT_TRUE(trigger(QLatin1String(document::MenuActions::kLinkItems)));
            break;
        case Journey::FindCover:
            breakServer();
            whenModal<SearchImagesWindow>([&](SearchImagesWindow& window) {
                auto* label = window.findChild<QLabel*>(u"bottomLabel"_s);
                EXPECT_TRUE(QTest::qWaitFor(
                    [&] { return !label->text().isEmpty() && label->text() != u"Searching..."_s; },
                    10000));
                endText = label->text();
                EXPECT_FALSE(window.findChild<QPushButton*>(u"useButton"_s)->isEnabled());
                QTest::mouseClick(window.findChild<QPushButton*>(u"cancelButton"_s),
                                  Qt::LeftButton);
            });
            EXPECT_TRUE(trigger(QLatin1String(document::MenuActions::kSearchImages)));
            break;
        case Journey::Update:
        case Journey::Submit: {
            breakServer();
            const qsizetype asked = alerts.asked().size();
            EXPECT_TRUE(trigger(QLatin1String(journey() == Journey::Update
                                                  ? document::MenuActions::kUpdateItemAutomatically
                                                  : document::MenuActions::kSubmitToOstrel)));
            EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 30000));
            if (alerts.asked().size() > asked)
                endText =
                    alerts.asked().last().message + u' ' + alerts.asked().last().informativeText;
            break;
        }
        }
        return endText;
    }

    // The alerts the journey's fault shows: a connection failure of a query alerts once; the
    // update and submission report their end in one alert whatever happened.
    int expectedAlerts() const
    {
        if (journey() == Journey::Update || journey() == Journey::Submit)
            return 1;
        return isConnectionFailure(fault()) ? 1 : 0;
    }

    // The comics an add run keeps when a fetch fails half-way: a title add asks for both issue
    // lists before any issue, so it has none; a scanned run has the first issue, whole.
    size_t expectedAdded() const
    {
        if (fault() != Fault::FetchFailsMidRun || journey() == Journey::AddByTitle)
            return 0;
        return 1;
    }

    // Afterwards, against a healthy server, a title search finds both series.
    void expectASearchStillWorks()
    {
        mendServer();
        size_t found = 0;
        whenModal<AddWindow>([&](AddWindow& window) {
            window.tabAction(AddWindowPresenter::TitleTab)->trigger();
            SearchTabPage& page = *window.page(AddWindowPresenter::TitleTab);
            page.tab().queue().clear();
            search(page, u"Night Owl"_s);
            SearchTabPresenter& tab = page.tab();
            if (tab.shownResults().empty() && tab.queue().count() > 0)
                tab.showQuery(tab.queue().count() - 1);
            found = tab.shownResults().size();
            window.commitWindow();
        });
        EXPECT_TRUE(trigger(u"addAutomatically"_s));
        EXPECT_EQ(found, 2u);
    }
};

TEST_P(OnlineFaultJourneyTest, TheJourneyEndsSaysWhatFailedAndKeepsTheStore)
{
    ASSERT_TRUE(settingsWritten);
    if (!isAddRun(journey()))
        storeComic();
    const std::vector<std::string> before = storeSnapshot();
    const size_t comicsBefore = comics().size();
    const qsizetype alertsBefore = alerts.asked().size();

    const QString endText = runJourney();

    // The work has ended: no window, run or progress left.
    EXPECT_FALSE(QApplication::activeModalWidget());
    EXPECT_FALSE(pipeline().isRunning());
    // The user reads what failed, never progress or success.
    EXPECT_FALSE(endText.isEmpty());
    for (const QString& progress : {u"Searching..."_s, u"Processing..."_s, u"Downloading"_s,
                                    u"success"_s, u"Results"_s, u"up to date"_s})
        EXPECT_FALSE(endText.contains(progress, Qt::CaseInsensitive)) << endText.toStdString();
    const QList<AlertQuestion> shown = alerts.asked().mid(alertsBefore);
    EXPECT_EQ(shown.size(), expectedAlerts()) << endText.toStdString();
    for (const AlertQuestion& alert : shown) {
        EXPECT_FALSE(alert.message.contains(u"success"_s, Qt::CaseInsensitive) ||
                     alert.informativeText.contains(u"success"_s, Qt::CaseInsensitive))
            << alert.informativeText.toStdString();
    }

    // Nothing partial: the store is as it was, or holds the whole comics added before the run
    // stopped.
    EXPECT_FALSE(context().hasChanges());
    if (expectedAdded() == 0) {
        EXPECT_EQ(storeSnapshot(), before);
    } else {
        EXPECT_EQ(comics().size(), comicsBefore + expectedAdded());
        for (const model::CBComic* comic : comics()) {
            EXPECT_FALSE(comic->valueForKey(u"Title").toString().isEmpty());
            EXPECT_FALSE(comic->valueForKey(u"FrontCover").toString().isEmpty());
        }
    }

    expectASearchStillWorks();
}

std::vector<Param> faultTable()
{
    std::vector<Param> cases;
    for (Journey journey : {Journey::AddByTitle, Journey::ScannedBurst, Journey::AddAsPaperback,
                            Journey::NewReleases, Journey::DailyUpdates, Journey::Link,
                            Journey::Update, Journey::Submit, Journey::FindCover}) {
        for (Fault fault :
             {Fault::ServerDown, Fault::TimeOut, Fault::Dropped, Fault::Garbage, Fault::NotXml})
            cases.emplace_back(journey, fault);
        if (isAddRun(journey))
            cases.emplace_back(journey, Fault::FetchFailsMidRun);
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Faults, OnlineFaultJourneyTest, ::testing::ValuesIn(faultTable()),
                         [](const ::testing::TestParamInfo<Param>& info) {
                             return std::string(nameOf(std::get<0>(info.param))) + "_" +
                                    nameOf(std::get<1>(info.param));
                         });

} // namespace
} // namespace cv::app
