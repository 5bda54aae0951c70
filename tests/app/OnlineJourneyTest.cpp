// Journeys through the online database from a real document window whose settings file names the
// loopback database: add by title, a burst of scanned barcodes, daily updates that send their
// date, an add as paperback; and for a comic that came in that way: update, submission with its
// covers, cover search and cover upload, from the menus and from the edit window. The store is
// checked after each step.

#include "OnlineJourneyFixture.h"

#include "app/commands/WindowContextMenus.h"
#include "app/lifecycle/AppVersion.h"
#include "app/wiring/WindowAddWindow.h"
#include "document/CBComicDocument.h"
#include "document/DatabasePackage.h"
#include "document/MenuValidation.h"
#include "document/widgets/CBPreferences2Controller.h"
#include "editing/widgets/CBComicEditSheet.h"
#include "editing/widgets/CBComicEditWindow.h"
#include "editing/widgets/CBQuickFillWindowController.h"
#include "editing/widgets/CBStoryPanel.h"
#include "folders/widgets/DetailsView.h"
#include "model/core/Value.h"
#include "model/entities/CBComicStory.h"
#include "model/entities/CBItem.h"
#include "model/entities/CBLookupItem.h"
#include "model/entities/CBSeries.h"
#include "online/AddUpdateSettings.h"
#include "online/AddWindowPresenter.h"
#include "online/CBAddController.h"
#include "online/CBSearchResult.h"
#include "online/InDatabaseFilter.h"
#include "online/PullListPresenter.h"
#include "online/ReleaseListPresenter.h"
#include "online/ResultTreeModel.h"
#include "online/SearchTabPresenter.h"
#include "online/widgets/AddWindow.h"
#include "online/widgets/AddWindowHost.h"
#include "online/widgets/CBAddUpdateWindowController.h"
#include "online/widgets/LinkWindow.h"
#include "online/widgets/PreviewView.h"
#include "online/widgets/SearchImagesWindow.h"
#include "online/widgets/SearchTabPage.h"
#include "online/widgets/SubmitProgressWindow.h"
#include "online/widgets/UpdateProgressWindow.h"
#include "ui/CBOutlineView.h"
#include "ui/ProgressSpinner.h"
#include <QTableWidget>

#include "document/SelectionRows.h"
#include "document/UserDefaults.h"
#include "mainwindow/widgets/list/ItemListView.h"
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFrame>

using namespace Qt::StringLiterals;

namespace cv::app
{
namespace
{

const QString kCode1 = u"76194130012300111"_s;
const QString kCode2 = u"76194130012300211"_s;
const QString kCode3 = u"76194130012300311"_s;

class OnlineJourneyTest : public OnlineJourneyFixture
{
protected:
    CBAddController& pipeline() const
    {
        return commands().addWindow().host().presenter().pipeline();
    }

    // In the open add window: searches the title tab for `title` and checks the series row.
    void searchTitleAndCheckSeries(AddWindow& window, const QString& title)
    {
        window.tabAction(AddWindowPresenter::TitleTab)->trigger();
        SearchTabPage* page = window.page(AddWindowPresenter::TitleTab);
        SearchTabPresenter& tab = page->tab();
        submit(*page, title);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !tab.isPassRunning() && !requestsTo(u"/searchseries.php"_s).isEmpty(); },
            10000));
        if (tab.shownResults().empty())
            tab.showQuery(tab.queue().count() - 1);
        ASSERT_EQ(tab.shownResults().size(), 2u) << page->statusLabel()->text().toStdString();
        for (const auto& row : tab.shownResults())
            if (row->detail(row->titleKey()) == title)
                row->setIsChecked(CBSearchResult::Checked);
        page->updateButtons();
    }

    // The title tab's row of the series `title`, once a search has shown it.
    static CBSearchResult* seriesRow(SearchTabPresenter& tab, const QString& title)
    {
        for (const auto& row : tab.shownResults())
            if (row->detail(row->titleKey()) == title)
                return row.get();
        return nullptr;
    }

    // Saves a comic linked to the fake's issue 5001 ("First Flight") before any window opens;
    // null when the save fails.
    model::CBComic* storeComicLinkedToFirstFlight()
    {
        auto* stored = dynamic_cast<model::CBComic*>(
            model::CBItem::newObjectWithEntityName(u"Comic"_s, context()));
        if (!stored)
            return nullptr;
        stored->setTitle(u"First Flight"_s);
        stored->setTAVID(u"5001"_s);
        QString error;
        if (!context().save(&error)) {
            ADD_FAILURE() << error.toStdString();
            return nullptr;
        }
        return stored;
    }

    // The requests for a series' issue list (the details endpoint asked without an issue).
    QList<test::FakeOnlineRequest> issueListRequests() const
    {
        QList<test::FakeOnlineRequest> found;
        for (const test::FakeOnlineRequest& request : requestsTo(u"/details.php"_s))
            if (request.items.value(9).isEmpty())
                found.append(request);
        return found;
    }

    // Types `text` into the page's entry line and submits it; the queue is searched.
    static void submit(SearchTabPage& page, const QString& text)
    {
        page.entry()->clear();
        QTest::keyClicks(page.entry(), text);
        QTest::mouseClick(page.entryButton(), Qt::LeftButton);
        if (!page.tab().isPassRunning() && page.searchAllButton()->isEnabled())
            QTest::mouseClick(page.searchAllButton(), Qt::LeftButton);
    }

    // Clicks an add button and waits for the run to end; the window is then closed.
    void addAndClose(AddWindow& window, QPushButton* button)
    {
        ASSERT_TRUE(button->isEnabled());
        QSignalSpy ended(&pipeline(), &CBAddController::runDidEnd);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(ended.count() > 0 || ended.wait(20000));
        window.commitWindow();
    }

    // Adds the three issues of "Night Owl" by their barcodes, through the scanner's way in.
    // Searches the `count` codes queued on the barcode tab.
    void searchQueuedCodes(SearchTabPage& page, qsizetype count)
    {
        SearchTabPresenter& tab = page.tab();
        ASSERT_TRUE(QTest::qWaitFor([&] { return tab.queue().count() == count; }, 5000));
        const qsizetype before = requestsTo(u"/searchseries.php"_s).size();
        if (!tab.isPassRunning())
            QTest::mouseClick(page.searchAllButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return !tab.isPassRunning() &&
                       requestsTo(u"/searchseries.php"_s).size() >= before + count;
            },
            10000));
    }

    // Types `code` into the barcode tab's entry line with its queue pane open, searches the
    // queue and adds the checked issue; the window stays as the run leaves it.
    void scanAndAdd(AddWindow& window, const QString& code)
    {
        window.tabAction(AddWindowPresenter::BarcodeTab)->trigger();
        SearchTabPage* page = window.page(AddWindowPresenter::BarcodeTab);
        ASSERT_TRUE(page->isQueueVisible());
        const qsizetype before = requestsTo(u"/searchseries.php"_s).size();
        submit(*page, code);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return !page->tab().isPassRunning() &&
                       requestsTo(u"/searchseries.php"_s).size() > before;
            },
            10000));
        page->updateButtons();
        QSignalSpy ended(&pipeline(), &CBAddController::runDidEnd);
        ASSERT_TRUE(page->addSelectedButton()->isEnabled());
        QTest::mouseClick(page->addSelectedButton(), Qt::LeftButton);
        ASSERT_TRUE(ended.count() > 0 || ended.wait(20000));
    }

    // The edit window the last edit command opened, once it shows.
    CBComicEditWindow* openedEditWindow() const
    {
        CBComicEditWindow* edit = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                const CBComicEditSheet* sheet = commands().editSheet().sheet();
                return (edit = sheet ? sheet->window() : nullptr) && edit->isVisible();
            },
            5000);
        return shown ? edit : nullptr;
    }

    // The add window's status line when the last paperback add had run.
    QString statusAfterRun;

    void addByBarcodes(bool asPaperback = false, QStringList codes = {kCode1, kCode2, kCode3})
    {
        whenModal<AddWindow>([this, asPaperback, codes](AddWindow& window) {
            SearchTabPage* page = window.page(AddWindowPresenter::BarcodeTab);
            searchQueuedCodes(*page, codes.size());
            page->updateButtons();
            if (!asPaperback) {
                addAndClose(window, page->addSelectedButton());
                return;
            }
            // The barcode tab shows one scan's issue at a time, so its paperback button counts
            // one checked issue; the click it stands for adds every scan's issue.
            QSignalSpy ended(&pipeline(), &CBAddController::runDidEnd);
            emit page->addAsPaperbackRequested();
            ASSERT_TRUE(ended.count() > 0 || ended.wait(20000));
            statusAfterRun = window.progressLabel()->text();
            test::shootScreen(u"s62-ui-add-as-paperback.png"_s);
            window.commitWindow();
        });
        for (const QString& code : codes)
            commands().addWindow().barcodes().receiveBarcodes({code});
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return !requestsTo(u"/details.php"_s).isEmpty() && !pipeline().isRunning() &&
                       !QApplication::activeModalWidget();
            },
            30000));
    }
};

QByteArray fileBytes(const QString& folder, const QString& name)
{
    QFile file(QDir(folder).filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The issue "First Flight" as the loopback database describes it.
void expectFirstFlight(const model::CBComic& comic, const QString& imageFolder)
{
    EXPECT_EQ(comic.TAVID(), u"5001"_s);
    EXPECT_EQ(comic.valueForKey(u"Title").toString(), u"First Flight"_s);
    EXPECT_EQ(comic.seriesString(), u"Night Owl"_s);
    EXPECT_EQ(comic.IssueNumber().value_or(0), 1.0);
    EXPECT_EQ(comic.valueForKey(u"NumberOfPages").toInt(), 32);
    EXPECT_EQ(comic.valueForKeyPath(u"Publisher.DisplayName").toString(), u"Arcadia Press"_s);
    EXPECT_EQ(comic.valueForKey(u"ReleaseYear").toString(), u"2019"_s);
    EXPECT_EQ(comic.valueForKey(u"PublicationYear").toString(), u"2019"_s);
    EXPECT_EQ(comic.valueForKey(u"PublicationMonth").toString(), u"5"_s);
    EXPECT_EQ(comic.getBarcode(), u"76194130012300111"_s);
    EXPECT_EQ(comic.valueForKey(u"Plot").toString(),
              u"Issue 1 of the city's quietest vigilante."_s);
    const QString front = comic.valueForKey(u"FrontCover").toString();
    ASSERT_FALSE(front.isEmpty());
    EXPECT_TRUE(QFileInfo(QDir(imageFolder).filePath(front)).isFile()) << front.toStdString();
}

TEST_F(OnlineJourneyTest, ATitleSearchReadsTheSettingsFileAndAddsTheCheckedSeries)
{
    ASSERT_TRUE(settingsWritten);
    whenModal<AddWindow>([this](AddWindow& window) {
        searchTitleAndCheckSeries(window, u"Night Owl"_s);
        addAndClose(window, window.page(AddWindowPresenter::TitleTab)->addSelectedButton());
    });
    ASSERT_TRUE(trigger(u"addAutomatically"_s));

    const QList<test::FakeOnlineRequest> searches = requestsTo(u"/searchseries.php"_s);
    ASSERT_FALSE(searches.isEmpty());
    const QStringList items = searches.first().items;
    const AppVersion version = AppVersion::current();
    EXPECT_EQ(items.value(1), QLatin1String(kAccountName));
    EXPECT_EQ(items.mid(4, 3), (QStringList{QString::number(version.majorNumber()),
                                            QString::number(version.minorNumber()),
                                            QString::number(version.buildNumber())}));
    EXPECT_NE(items.mid(4, 3), (QStringList{u"0"_s, u"0"_s, u"0"_s}));
    EXPECT_EQ(items.value(8), u"Night Owl"_s);

    ASSERT_EQ(comics().size(), 3u);
    const model::CBComic* first = comicWithId(u"5001"_s);
    ASSERT_TRUE(first);
    expectFirstFlight(*first, session.document()->package().imagesPath());
    EXPECT_TRUE(comicWithId(u"5002"_s));
    EXPECT_TRUE(comicWithId(u"5003"_s));
    EXPECT_TRUE(alerts.asked().isEmpty());
    // The list shows the run's last comic selected once the window has closed.
    model::CBComic* last = comicWithId(u"5003"_s);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return lists().selection().selectedItems() == model::ObjectList{last}; }, 2000));
}

// The online ids of the issues the outline shows below `series`, and which of them it draws as
// owned.
struct ShownIssues {
    QStringList ids;
    QStringList owned;
};
ShownIssues shownIssuesOf(const SearchTabPage& page, const CBSearchResult& series)
{
    const auto& model = static_cast<const ResultTreeModel&>(*page.outline()->model());
    const QModelIndex parent = model.indexOf(&series);
    ShownIssues shown;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex at = model.index(row, 0, parent);
        const CBSearchResult* issue = ResultTreeModel::resultAt(at);
        shown.ids.append(issue->detail(u"issueID"_s));
        // Owned rows are written in blue, the others in the outline's own colour.
        const QVariant drawn = model.data(at, Qt::ForegroundRole);
        if (drawn.value<QColor>() == QColor(Qt::blue))
            shown.owned.append(issue->detail(u"issueID"_s));
        else
            EXPECT_FALSE(drawn.isValid()) << "a row not owned keeps the outline's colour";
        EXPECT_EQ(drawn.isValid(), issue->existsInDatabase());
    }
    return shown;
}

// A comic stored before the add window opened counts as in the database: the in-database
// filter shows it alone, the other choice hides it, and its row is drawn as owned.
TEST_F(OnlineJourneyTest, TheInDatabaseFilterKnowsTheComicsStoredEarlier)
{
    model::CBComic* stored = storeComicLinkedToFirstFlight();
    ASSERT_TRUE(stored);

    struct Case {
        int filter;
        QStringList ids;
    };
    const Case cases[] = {{InDatabaseFilter::InDatabase, {u"5001"_s}},
                          {InDatabaseFilter::NotInDatabase, {u"5002"_s, u"5003"_s}},
                          {InDatabaseFilter::All, {u"5001"_s, u"5002"_s, u"5003"_s}}};
    whenModal<AddWindow>([&](AddWindow& window) {
        searchTitleAndCheckSeries(window, u"Night Owl"_s);
        SearchTabPage* page = window.page(AddWindowPresenter::TitleTab);
        SearchTabPresenter& tab = page->tab();
        CBSearchResult* series = nullptr;
        for (const auto& row : tab.shownResults())
            if (row->detail(row->titleKey()) == u"Night Owl"_s)
                series = row.get();
        ASSERT_TRUE(series);
        tab.expand(*series);
        ASSERT_TRUE(QTest::qWaitFor([&] { return series->children().size() == 3; }, 10000));
        for (const Case& c : cases) {
            // As the user picks it from the filter's pop-up.
            page->inDatabaseFilter()->setCurrentIndex(c.filter);
            emit page->inDatabaseFilter()->activated(c.filter);
            const ShownIssues shown = shownIssuesOf(*page, *series);
            EXPECT_EQ(shown.ids, c.ids) << "filter " << c.filter;
            EXPECT_EQ(shown.owned,
                      c.ids.contains(u"5001"_s) ? QStringList{u"5001"_s} : QStringList{})
                << "filter " << c.filter;
        }
        window.commitWindow();
    });
    ASSERT_TRUE(trigger(u"addAutomatically"_s));
    EXPECT_EQ(comics().size(), 1u);
}

// A run takes the queries it added out of the queue with their rows; the same tab then searches
// and adds the next scanned code.
TEST_F(OnlineJourneyTest, AfterARunTheAddedQueryLeavesTheQueueAndTheTabSearchesOn)
{
    whenModal<AddWindow>([this](AddWindow& window) {
        SearchTabPresenter& tab = window.page(AddWindowPresenter::BarcodeTab)->tab();
        scanAndAdd(window, kCode1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return tab.queue().count() == 0; }, 5000));
        EXPECT_TRUE(tab.shownResults().empty());
        // The status line no longer counts the rows that went.
        EXPECT_EQ(window.page(AddWindowPresenter::BarcodeTab)->statusLabel()->text(), QString());
        EXPECT_TRUE(window.isVisible());

        scanAndAdd(window, kCode2);
        ASSERT_TRUE(QTest::qWaitFor([&] { return tab.queue().count() == 0; }, 5000));
        window.commitWindow();
    });
    ASSERT_TRUE(trigger(u"addAutomatically"_s));
    ASSERT_EQ(comics().size(), 2u);
    ASSERT_TRUE(comicWithId(u"5001"_s));
    ASSERT_TRUE(comicWithId(u"5002"_s));
    EXPECT_EQ(comicWithId(u"5002"_s)->getBarcode(), kCode2);
}

// While the title tab's query is under way the spinner of its status line turns; it stops when
// the reply arrives, and when the server fails to give one.
TEST_F(OnlineJourneyTest, TheStatusLineSpinsWhileASearchIsUnderWay)
{
    struct Case {
        const char* name;
        test::FakeFault fault;
    };
    for (const Case& c : {Case{"a reply", test::FakeFault::None},
                          Case{"a dropped connection", test::FakeFault::Drop}}) {
        SCOPED_TRACE(c.name);
        server.clearFaults();
        // Slow enough for the spinner to be seen turning.
        server.addFault(test::FakeFaultRule(c.fault, 800, u"/searchseries.php"_s, 1));
        const qsizetype asked = requestsTo(u"/searchseries.php"_s).size();
        bool idleBefore = false;
        bool turned = false;
        bool stoppedAfter = false;
        whenModal<AddWindow>([&](AddWindow& window) {
            window.tabAction(AddWindowPresenter::TitleTab)->trigger();
            SearchTabPage& page = *window.page(AddWindowPresenter::TitleTab);
            const ProgressSpinner& spinner = *page.statusSpinner();
            idleBefore = !spinner.isAnimating() && !spinner.isVisible();
            submit(page, u"Night Owl"_s);
            turned = QTest::qWaitFor(
                [&] {
                    return page.tab().isSearching() && spinner.isAnimating() && spinner.isVisible();
                },
                700);
            stoppedAfter =
                QTest::qWaitFor([&] { return !page.tab().isSearching(); }, 10000) &&
                requestsTo(u"/searchseries.php"_s).size() > asked && !spinner.isAnimating() &&
                !spinner.isVisible();
            window.cancelWindow();
        });
        ASSERT_TRUE(trigger(u"addAutomatically"_s));
        EXPECT_TRUE(idleBefore);
        EXPECT_TRUE(turned);
        EXPECT_TRUE(stoppedAfter);
    }
    EXPECT_TRUE(comics().empty());
}

// The title tab's series box makes a text of one character upper case as it is typed, so that a
// title begins with a capital, also when a longer text is cut back to its first letter; the
// search asks for the text as shown.
TEST_F(OnlineJourneyTest, TheSeriesBoxCapitalisesASingleTypedLetter)
{
    struct Case {
        const char* typed;
        int backspaces;
        const char* shown;
    };
    const Case cases[] = {
        {"x", 0, "X"},  {"a", 0, "A"}, {"x-men", 0, "X-men"},           {"night owl", 0, "Night owl"},
        {"xy", 1, "X"}, {"7", 0, "7"}, {"\xc3\xa9", 0, "\xc3\x89"},
    };
    whenModal<AddWindow>([&](AddWindow& window) {
        window.tabAction(AddWindowPresenter::TitleTab)->trigger();
        SearchTabPage& page = *window.page(AddWindowPresenter::TitleTab);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            page.entry()->clear();
            page.entry()->setFocus();
            // A letter beyond ASCII comes as a keyboard layout sends it: a key with its text.
            for (const QChar typed : QString::fromUtf8(c.typed))
                QTest::sendKeyEvent(QTest::Click, page.entry(), Qt::Key_unknown, QString(typed),
                                    Qt::NoModifier);
            for (int n = 0; n < c.backspaces; ++n)
                QTest::keyClick(page.entry(), Qt::Key_Backspace);
            EXPECT_EQ(page.entry()->text(), QString::fromUtf8(c.shown));
        }
        page.entry()->clear();
        QTest::keyClicks(page.entry(), u"x"_s);
        QTest::mouseClick(page.entryButton(), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return !page.tab().isSearching() && !requestsTo(u"/searchseries.php"_s).isEmpty();
            },
            10000));
        window.cancelWindow();
    });
    ASSERT_TRUE(trigger(u"addAutomatically"_s));
    const QList<test::FakeOnlineRequest> searches = requestsTo(u"/searchseries.php"_s);
    ASSERT_EQ(searches.size(), 1);
    EXPECT_EQ(searches.first().items.value(8), u"X"_s);
}

// The window's status line tells what the last run did until the user searches again, and a
// later opening does not show an earlier opening's run as its own.
TEST_F(OnlineJourneyTest, TheRunsSummaryLastsUntilTheNextSearchOrOpening)
{
    whenModal<AddWindow>([this](AddWindow& window) {
        scanAndAdd(window, kCode1);
        EXPECT_EQ(window.progressLabel()->text(), u"1 comic added"_s);
        window.commitWindow();
    });
    ASSERT_TRUE(trigger(u"addAutomatically"_s));

    whenModal<AddWindow>([this](AddWindow& window) {
        EXPECT_EQ(window.progressLabel()->text(), QString());
        scanAndAdd(window, kCode2);
        EXPECT_EQ(window.progressLabel()->text(), u"1 comic added"_s);
        SearchTabPage& page = *window.page(AddWindowPresenter::BarcodeTab);
        const qsizetype before = requestsTo(u"/searchseries.php"_s).size();
        submit(page, kCode3);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return !page.tab().isPassRunning() &&
                       requestsTo(u"/searchseries.php"_s).size() > before;
            },
            10000));
        EXPECT_EQ(window.progressLabel()->text(), QString());
        window.commitWindow();
    });
    ASSERT_TRUE(trigger(u"addAutomatically"_s));
    EXPECT_EQ(comics().size(), 2u);
}

// With the close setting on (and the edit window's off) a run that empties the open queue
// closes the window; the list then shows what it added.
TEST_F(OnlineJourneyTest, WithTheCloseSettingARunThatEmptiesTheQueueClosesTheWindow)
{
    ASSERT_TRUE(defaults.setValue(QStringLiteral("kSearchPreferencesAutomaticallyCloseScreen"), 1));
    bool closedByRun = false;
    whenModal<AddWindow>([this, &closedByRun](AddWindow& window) {
        scanAndAdd(window, kCode1);
        closedByRun = QTest::qWaitFor([&] { return !window.isVisible(); }, 5000);
        if (!closedByRun)
            window.commitWindow();
    });
    ASSERT_TRUE(trigger(u"addAutomatically"_s));
    EXPECT_TRUE(closedByRun);
    ASSERT_EQ(comics().size(), 1u);
    model::CBComic* added = comicWithId(u"5001"_s);
    ASSERT_TRUE(added);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return lists().selection().selectedItems() == model::ObjectList{added}; }, 2000));
    const CBComicEditSheet* sheet = commands().editSheet().sheet();
    EXPECT_FALSE(sheet && sheet->window() && sheet->window()->isVisible());
}

TEST_F(OnlineJourneyTest, WithTheOpenEditSettingTheRunsLastComicOpensInTheEditWindow)
{
    // As the search settings sheet leaves it when the user ticks the box.
    ASSERT_TRUE(
        defaults.setValue(QStringLiteral("kSearchPreferencesAutomaticallyOpenEditScreen"), 1));
    ASSERT_TRUE(defaults.setValue(QStringLiteral("kSearchPreferencesAutomaticallyCloseScreen"), 1));
    bool closedByRun = false;
    whenModal<AddWindow>([this, &closedByRun](AddWindow& window) {
        searchTitleAndCheckSeries(window, u"Night Owl"_s);
        // The title tab adds from its one query, so the edit window follows the run.
        SearchTabPage* page = window.page(AddWindowPresenter::TitleTab);
        QSignalSpy ended(&pipeline(), &CBAddController::runDidEnd);
        QTest::mouseClick(page->addSelectedButton(), Qt::LeftButton);
        ASSERT_TRUE(ended.count() > 0 || ended.wait(20000));
        closedByRun = QTest::qWaitFor([&] { return !window.isVisible(); }, 5000);
        if (!closedByRun)
            window.commitWindow();
    });
    ASSERT_TRUE(trigger(u"addAutomatically"_s));
    EXPECT_TRUE(closedByRun);
    ASSERT_EQ(comics().size(), 3u);

    CBComicEditWindow* edit = openedEditWindow();
    ASSERT_TRUE(edit);
    model::CBComic* last = comicWithId(u"5003"_s);
    EXPECT_EQ(lists().selection().selectedItems(), model::ObjectList{last});
    edit->cancelWindow();
}

// The quick-fill sheet shown before the add (its switch off in the settings): OK gives every
// added comic its store; Cancel adds nothing.
TEST_F(OnlineJourneyTest, TheQuickFillSheetComesBeforeTheAddAndGivesItsStore)
{
    struct Case {
        bool confirm;
        std::size_t comicsAfter;
    };
    for (const Case& c : {Case{false, 0u}, Case{true, 3u}}) {
        SCOPED_TRACE(c.confirm);
        ASSERT_TRUE(defaults.setValue(QStringLiteral("kPreferencesQuickFillHidePopup"), false));
        bool sheetShown = false;
        whenModal<AddWindow>([this, &c, &sheetShown](AddWindow& window) {
            searchTitleAndCheckSeries(window, u"Night Owl"_s);
            // The pointer on the add button, near the screen's lower right corner.
            const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
            QCursor::setPos(screen.bottomRight() - QPoint(10, 10));
            whenModal<CBQuickFillWindowController>(
                [&c, &sheetShown, screen](CBQuickFillWindowController& sheet) {
                    sheetShown = true;
                    const QRect frame = sheet.frameGeometry();
                    EXPECT_TRUE(screen.contains(frame)) << frame.x() << ',' << frame.y() << ' '
                                                        << frame.width() << 'x' << frame.height();
                    if (!c.confirm) {
                        sheet.cancelWindow();
                        return;
                    }
                    sheet.storeField()->setEditText(u"Corner Shop"_s);
                    sheet.commitWindow();
                });
            QPushButton* add = window.page(AddWindowPresenter::TitleTab)->addSelectedButton();
            if (c.confirm) {
                addAndClose(window, add);
                return;
            }
            QTest::mouseClick(add, Qt::LeftButton);
            QTest::qWait(100);
            EXPECT_FALSE(pipeline().isRunning());
            window.commitWindow();
        });
        ASSERT_TRUE(trigger(u"addAutomatically"_s));
        EXPECT_TRUE(sheetShown);
        ASSERT_EQ(comics().size(), c.comicsAfter);
        for (const model::CBComic* comic : comics())
            EXPECT_EQ(comic->valueForKeyPath(u"Store.DisplayName").toString(), u"Corner Shop"_s);
    }
}

TEST_F(OnlineJourneyTest, ABurstOfScannedBarcodesIsSearchedAndAdded)
{
    addByBarcodes();
    QStringList searched;
    for (const test::FakeOnlineRequest& request : requestsTo(u"/searchseries.php"_s))
        searched << request.items.value(11);
    EXPECT_EQ(searched, (QStringList{kCode1, kCode2, kCode3}));
    ASSERT_EQ(comics().size(), 3u);
    expectFirstFlight(*comicWithId(u"5001"_s), session.document()->package().imagesPath());
    EXPECT_EQ(comicWithId(u"5002"_s)->valueForKey(u"Title").toString(), u"Into the Dark"_s);
    EXPECT_EQ(comicWithId(u"5003"_s)->valueForKey(u"Title").toString(), u"Dawn Patrol"_s);
    // Each keeps the code it was scanned by.
    EXPECT_EQ(comicWithId(u"5002"_s)->getBarcode(), kCode2);
    EXPECT_EQ(comicWithId(u"5003"_s)->getBarcode(), kCode3);
}

// The first update brings the back covers an add leaves out; a second one finds nothing new; and
// with the front cover always replaced, the picture the comic already shows is no update either.
TEST_F(OnlineJourneyTest, AnUpdateCountsOnlyComicsItChanged)
{
    addByBarcodes();
    ASSERT_EQ(comics().size(), 3u);
    const std::vector<model::CBComic*> added = comics();
    for (const model::CBComic* comic : added)
        EXPECT_TRUE(comic->valueForKey(u"BackCover").toString().isEmpty());

    struct Case {
        qint64 frontCoverSetting; // 1: only when missing, 2: always
        const char* message;
    };
    const Case cases[] = {{1, "3 items updated successfully."},
                          {1, "All items up to date. Nothing updated."},
                          {2, "All items up to date. Nothing updated."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ASSERT_TRUE(
            defaults.setValue(u"kSearchPreferencesUpdateFrontCover"_s, c.frontCoverSetting));
        const QString front = comicWithId(u"5001"_s)->valueForKey(u"FrontCover").toString();
        QTest::qWait(50);
        lists().selectObjects({added.begin(), added.end()});
        QCoreApplication::processEvents();
        const qsizetype asked = requestsTo(u"/details.php"_s).size();
        alerts.answerNext(0);
        ASSERT_TRUE(trigger(QLatin1String(document::MenuActions::kUpdateItemAutomatically)));
        ASSERT_FALSE(alerts.asked().isEmpty());
        EXPECT_EQ(alerts.asked().last().message, QString::fromLatin1(c.message));
        EXPECT_GE(server.requests().size(), asked + 3);
        EXPECT_FALSE(context().hasChanges());
        for (const model::CBComic* comic : added)
            EXPECT_FALSE(comic->valueForKey(u"BackCover").toString().isEmpty());
        EXPECT_EQ(comicWithId(u"5001"_s)->valueForKey(u"FrontCover").toString(), front);
        expectFirstFlight(*comicWithId(u"5001"_s), session.document()->package().imagesPath());
    }
}

// The settings sheet of the preferences lets the user ask for it before every update; the update
// then shows it in its update-only layout, and only its OK lets the update run.
TEST_F(OnlineJourneyTest, TheUserAsksForTheUpdateSettingsBeforeEachUpdate)
{
    addByBarcodes(false, {kCode1});
    model::CBComic* comic = comicWithId(u"5001"_s);
    ASSERT_TRUE(comic);

    bool ticked = false;
    whenModal<document::CBPreferences2Controller>([&ticked](
                                                      document::CBPreferences2Controller& prefs) {
        // The page "Add / Update Comics Automatically".
        ASSERT_TRUE(prefs.selectPage(30));
        auto* open = prefs.findChild<QPushButton*>(u"openAddUpdateSettings:"_s);
        ASSERT_TRUE(open);
        whenModal<CBAddUpdateWindowController>([&ticked](CBAddUpdateWindowController& sheet) {
            auto* before =
                sheet.findChild<QCheckBox*>(QLatin1String(AddUpdateSettings::kShowBeforeUpdateKey));
            ticked = before && !before->isChecked();
            if (before)
                QTest::mouseClick(before, Qt::LeftButton, {}, QPoint(8, before->height() / 2));
            sheet.commitWindow();
        });
        QTest::mouseClick(open, Qt::LeftButton);
        prefs.reject();
    });
    ASSERT_TRUE(trigger(u"showPreferences"_s));
    ASSERT_TRUE(ticked);
    EXPECT_EQ(defaults.intValue(QLatin1String(AddUpdateSettings::kShowBeforeUpdateKey)), 1);

    struct Case {
        const char* name;
        bool confirm;
        qsizetype detailRequests; // the update's own
    };
    const Case cases[] = {{"cancelled", false, 0}, {"confirmed", true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select(comic);
        bool updateOnly = false;
        whenModal<CBAddUpdateWindowController>([&](CBAddUpdateWindowController& sheet) {
            auto* addBox = sheet.findChild<QWidget*>(u"addAutoBox"_s);
            updateOnly = addBox && !addBox->isVisible();
            auto* button =
                sheet.findChild<QPushButton*>(c.confirm ? u"okButton"_s : u"cancelButton"_s);
            ASSERT_TRUE(button);
            QTest::mouseClick(button, Qt::LeftButton);
        });
        const qsizetype before = requestsTo(u"/details.php"_s).size();
        if (c.confirm)
            alerts.answerNext(0);
        ASSERT_TRUE(trigger(QLatin1String(document::MenuActions::kUpdateItemAutomatically)));
        EXPECT_TRUE(updateOnly);
        EXPECT_EQ(requestsTo(u"/details.php"_s).size() - before, c.detailRequests);
    }
}

TEST_F(OnlineJourneyTest, DailyUpdatesSendTheDateOfTheLastCheck)
{
    // The date a check three days ago stored.
    const QDateTime lastCheck = QDateTime::currentDateTime().addDays(-3);
    defaults.setValue(QLatin1String(OnlineSettingsKeys::kDailyUpdateLastCheck), lastCheck);
    whenModal<AddWindow>([this](AddWindow& window) {
        window.tabAction(AddWindowPresenter::DailyUpdatesTab)->trigger();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return !requestsTo(u"/dailyupdates.php"_s).isEmpty() &&
                       !window.page(AddWindowPresenter::DailyUpdatesTab)->tab().isSearching();
            },
            10000));
        window.commitWindow();
    });
    ASSERT_TRUE(trigger(u"addAutomatically"_s));
    const QList<test::FakeOnlineRequest> daily = requestsTo(u"/dailyupdates.php"_s);
    ASSERT_EQ(daily.size(), 1);
    EXPECT_TRUE(daily.first().items.contains(lastCheck.toString(u"yyyy-MM-dd"_s)))
        << daily.first().items.join(u'|').toStdString();
    // The check is stored anew in the settings file.
    const QDateTime stored = document::UserDefaults(document::UserDefaults::standardFilePath())
                                 .value(QLatin1String(OnlineSettingsKeys::kDailyUpdateLastCheck))
                                 .toDateTime();
    EXPECT_GT(stored, lastCheck);
}

TEST_F(OnlineJourneyTest, ANewReleaseIsAdded)
{
    whenModal<AddWindow>([this](AddWindow& window) {
        window.tabAction(AddWindowPresenter::NewReleasesTab)->trigger();
        SearchTabPage* page = window.page(AddWindowPresenter::NewReleasesTab);
        SearchTabPresenter& tab = page->tab();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !requestsTo(u"/newreleases.php"_s).isEmpty() && !tab.isSearching(); },
            10000));
        // The list starts with the pull list's series, which is empty: the user shows all.
        EXPECT_TRUE(tab.shownResults().empty());
        QComboBox* choice = window.newReleasesChoice();
        ASSERT_TRUE(choice);
        choice->setCurrentIndex(ReleaseListPresenter::AllReleases);
        emit choice->activated(ReleaseListPresenter::AllReleases);
        CBSearchResult* release = nullptr;
        for (const auto& series : tab.shownResults())
            for (const auto& issue : series->children())
                if (issue->tavID() == u"5003"_s)
                    release = issue.get();
        ASSERT_TRUE(release);
        release->setIsChecked(CBSearchResult::Checked);
        page->updateButtons();
        addAndClose(window, page->addSelectedButton());
    });
    ASSERT_TRUE(trigger(u"addAutomatically"_s));
    ASSERT_EQ(comics().size(), 1u);
    const model::CBComic& comic = *comics().front();
    EXPECT_EQ(comic.TAVID(), u"5003"_s);
    EXPECT_EQ(comic.valueForKey(u"Title").toString(), u"Dawn Patrol"_s);
    EXPECT_EQ(comic.seriesString(), u"Night Owl"_s);
    EXPECT_EQ(comic.IssueNumber().value_or(0), 3.0);
    EXPECT_FALSE(comic.valueForKey(u"FrontCover").toString().isEmpty());
}

TEST_F(OnlineJourneyTest, AddAsPaperbackMergesTheIssuesOfTheRunIntoOnePaperback)
{
    addByBarcodes(true);
    const std::vector<model::CBComic*> stored = comics();
    ASSERT_EQ(stored.size(), 1u);
    const model::CBComic& paperback = *stored.front();
    EXPECT_TRUE(paperback.valueForKey(u"IsTPB").toBool());
    QStringList stories;
    for (model::Reflectable* story : paperback.valueForKey(u"Stories").toObjects())
        stories << story->valueForKey(u"Title").toString();
    stories.sort();
    EXPECT_EQ(stories, (QStringList{u"Dawn Patrol"_s, u"First Flight"_s, u"Into the Dark"_s}));
    EXPECT_EQ(paperback.seriesString(), u"Night Owl"_s);
    // The collection gained one comic, the paperback: the status line counts that.
    EXPECT_EQ(statusAfterRun, u"1 paperback added (3 issues)"_s);
    EXPECT_TRUE(alerts.asked().isEmpty());
    EXPECT_FALSE(commands().addWindow().host().presenter().pipeline().isRunning());
}

TEST_F(OnlineJourneyTest, AScannedComicIsUpdatedSubmittedGetsAFoundCoverAndUploadsIt)
{
    addByBarcodes();
    model::CBComic* comic = comicWithId(u"5001"_s);
    ASSERT_TRUE(comic);
    const QString images = session.document()->package().imagesPath();
    // The plot was cleared by hand.
    comic->setValueForKey(u"Plot", model::Value(QString()));
    commands().saveChanges();
    select(comic);

    // Online > Update: the details are asked for and fill the empty plot.
    alerts.answerNext(0);
    ASSERT_TRUE(trigger(QLatin1String(document::MenuActions::kUpdateItemAutomatically)));
    ASSERT_FALSE(alerts.asked().isEmpty());
    EXPECT_EQ(alerts.asked().last().message, u"1 item updated successfully."_s);
    EXPECT_EQ(comic->valueForKey(u"Plot").toString(),
              u"Issue 1 of the city's quietest vigilante."_s);
    expectFirstFlight(*comic, images);
    EXPECT_FALSE(context().hasChanges());

    // Online > Submit: the comic goes with both its covers.
    alerts.answerNext(0);
    ASSERT_TRUE(trigger(QLatin1String(document::MenuActions::kSubmitToOstrel)));
    ASSERT_EQ(requestsTo(u"/xml/comics/submit.php"_s).size(), 1);
    EXPECT_FALSE(requestsTo(u"/xml/comics/submit.php"_s).first().submissionText.isNull());
    const QList<test::FakeOnlineRequest> uploads = requestsTo(u"/xml/comics/uploadfile.php"_s);
    ASSERT_EQ(uploads.size(), 2);
    for (const test::FakeOnlineRequest& upload : uploads) {
        bool hasJpeg = false;
        for (const test::FakeFormPart& part : upload.formParts)
            hasJpeg |= !part.fileName.isNull() && part.data.startsWith("\xff\xd8");
        EXPECT_TRUE(hasJpeg);
    }
    EXPECT_EQ(alerts.asked().last().informativeText, u"1 item submitted successfully."_s);

    // Online > Find Cover Image: the picture used becomes the front cover.
    const QByteArray oldFront = fileBytes(images, comic->valueForKey(u"FrontCover").toString());
    whenModal<SearchImagesWindow>([](SearchImagesWindow& window) {
        auto* use = window.findChild<QPushButton*>(u"useButton"_s);
        ASSERT_TRUE(use);
        ASSERT_TRUE(QTest::qWaitFor([&] { return use->isEnabled(); }, 10000));
        QTest::mouseClick(use, Qt::LeftButton);
    });
    ASSERT_TRUE(trigger(QLatin1String(document::MenuActions::kSearchImages)));
    const QList<test::FakeOnlineRequest> coverSearches = requestsTo(u"/findcover_v2.php"_s);
    ASSERT_EQ(coverSearches.size(), 1);
    EXPECT_TRUE(coverSearches.first().joinedText.contains(u"night owl"_s, Qt::CaseInsensitive));
    const QByteArray newFront = fileBytes(images, comic->valueForKey(u"FrontCover").toString());
    EXPECT_FALSE(newFront.isEmpty());
    EXPECT_NE(newFront, oldFront);
    EXPECT_FALSE(context().hasChanges());

    // Online > Upload Cover Image: the front cover goes up under a new submission.
    alerts.answerNext(0);
    ASSERT_TRUE(trigger(QLatin1String(document::MenuActions::kUploadCoverSelectedItem)));
    EXPECT_EQ(alerts.asked().last().message, u"Cover Upload to TAV Cloud"_s);
    EXPECT_EQ(alerts.asked().last().informativeText, u"Cover uploaded successfully."_s);
    EXPECT_EQ(requestsTo(u"/xml/comics/uploadfile.php"_s).size(), 3);
    EXPECT_TRUE(alerts.scriptUsedUp());

    // The list's context menu reaches the same search; Cancel leaves the cover as it was.
    whenModal<SearchImagesWindow>([this](SearchImagesWindow& window) {
        // The search has reached the server before the user gives up on it.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return requestsTo(u"/findcover_v2.php"_s).size() == 2; }, 10000));
        QTest::mouseClick(window.findChild<QPushButton*>(u"cancelButton"_s), Qt::LeftButton);
    });
    commands().registry().dispatch(u"tableMenuFindCover"_s, nullptr);
    EXPECT_EQ(requestsTo(u"/findcover_v2.php"_s).size(), 2);
    EXPECT_EQ(fileBytes(images, comic->valueForKey(u"FrontCover").toString()), newFront);
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(OnlineJourneyTest, TheEditWindowsOnlineButtonsUpdateAndFindACover)
{
    addByBarcodes();
    model::CBComic* comic = comicWithId(u"5002"_s);
    ASSERT_TRUE(comic);
    select(comic);
    ASSERT_TRUE(trigger(QLatin1String(document::MenuActions::kEditItem)));
    CBComicEditWindow* edit = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const CBComicEditSheet* sheet = commands().editSheet().sheet();
            return (edit = sheet ? sheet->window() : nullptr) && edit->isVisible();
        },
        5000));
    const qsizetype detailsBefore = requestsTo(u"/details.php"_s).size();
    alerts.answerNext(0);
    QTest::mouseClick(edit->findChild<QPushButton*>(u"updateButton"_s), Qt::LeftButton);
    EXPECT_EQ(requestsTo(u"/details.php"_s).size(), detailsBefore + 1);
    EXPECT_EQ(requestsTo(u"/details.php"_s).last().items.contains(u"5002"_s), true);

    // The front cover well's Find… takes the picture chosen; OK stores it.
    const QString images = session.document()->package().imagesPath();
    const QByteArray oldFront = fileBytes(images, comic->valueForKey(u"FrontCover").toString());
    whenModal<SearchImagesWindow>([](SearchImagesWindow& window) {
        auto* use = window.findChild<QPushButton*>(u"useButton"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return use->isEnabled(); }, 10000));
        QTest::mouseClick(use, Qt::LeftButton);
    });
    QPushButton* find = nullptr;
    for (QPushButton* button :
         edit->findChild<QWidget*>(u"tabCovers"_s)->findChildren<QPushButton*>())
        if (!find && button->text() == u"Find..."_s)
            find = button;
    ASSERT_TRUE(find);
    QTest::mouseClick(find, Qt::LeftButton);
    edit->commitWindow();
    QCoreApplication::processEvents();
    const QByteArray newFront = fileBytes(images, comic->valueForKey(u"FrontCover").toString());
    EXPECT_FALSE(newFront.isEmpty());
    EXPECT_NE(newFront, oldFront);
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(OnlineJourneyTest, AnUnlinkedComicIsLinkedToItsMatch)
{
    addByBarcodes();
    model::CBComic* comic = comicWithId(u"5002"_s);
    ASSERT_TRUE(comic);
    select(comic);
    ASSERT_TRUE(trigger(QLatin1String(document::MenuActions::kUnlinkItems)));
    EXPECT_EQ(comic->TAVID(), u"0"_s);
    select(comic);

    whenModal<LinkWindow>([](LinkWindow& window) {
        auto* link = window.findChild<QPushButton*>(u"linkButton"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return link->isEnabled(); }, 10000));
        QTest::mouseClick(link, Qt::LeftButton);
        // Everything is linked: the window closes by itself.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 5000));
        if (window.isVisible())
            window.reject();
    });
    ASSERT_TRUE(trigger(QLatin1String(document::MenuActions::kLinkItems)));
    ASSERT_EQ(requestsTo(u"/searchmatch.php"_s).size(), 1);
    const QStringList items = requestsTo(u"/searchmatch.php"_s).first().items;
    EXPECT_TRUE(items.contains(u"Night Owl"_s)) << items.join(u'|').toStdString();
    EXPECT_EQ(comic->TAVID(), u"5002"_s);
    EXPECT_EQ(comic->valueForKey(u"Title").toString(), u"Into the Dark"_s);
    EXPECT_EQ(comic->seriesString(), u"Night Owl"_s);
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(OnlineJourneyTest, TheEditWindowSubmitsTheEditedComic)
{
    addByBarcodes();
    model::CBComic* comic = comicWithId(u"5003"_s);
    select(comic);
    ASSERT_TRUE(trigger(QLatin1String(document::MenuActions::kEditItem)));
    CBComicEditWindow* edit = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const CBComicEditSheet* sheet = commands().editSheet().sheet();
            return (edit = sheet ? sheet->window() : nullptr) && edit->isVisible();
        },
        5000));
    alerts.answerNext(0);
    QTest::mouseClick(edit->findChild<QPushButton*>(u"submitButton"_s), Qt::LeftButton);
    const QList<test::FakeOnlineRequest> submitted = requestsTo(u"/xml/comics/submit.php"_s);
    ASSERT_EQ(submitted.size(), 1);
    EXPECT_TRUE(submitted.first().submissionText.contains(u"<bpcomicid>5003</bpcomicid>"_s));
    // Each cover the comic holds is uploaded (the add took the back cover only as its setting
    // says).
    const int covers = int(!comic->frontCoverImageLocation().isEmpty()) +
                       int(!comic->backCoverImageLocation().isEmpty());
    EXPECT_GE(covers, 1);
    EXPECT_EQ(requestsTo(u"/xml/comics/uploadfile.php"_s).size(), covers);
    EXPECT_EQ(alerts.asked().last().informativeText, u"1 item submitted successfully."_s);
    edit->cancelWindow();
}

TEST_F(OnlineJourneyTest, TheListsMergeIntoAPaperbackAsksAndOffersAnUpdate)
{
    addByBarcodes();
    QTest::qWait(50);
    // The list's context menu offers the merge only for two comics or more.
    QMenu* menu = parts.contextMenus->tableMenu();
    const auto mergeItem = [menu]() -> QAction* {
        emit menu->aboutToShow();
        for (QAction* item : menu->actions())
            if (item->text() == u"Merge into TPB..."_s)
                return item;
        return nullptr;
    };
    lists().selectObjects({comicWithId(u"5001"_s)});
    QCoreApplication::processEvents();
    ASSERT_NE(mergeItem(), nullptr) << "the list's menu has no merge";
    EXPECT_FALSE(mergeItem()->isEnabled()) << "one comic cannot be merged";
    lists().selectObjects({comicWithId(u"5001"_s), comicWithId(u"5002"_s)});
    QCoreApplication::processEvents();
    ASSERT_TRUE(mergeItem()->isEnabled());
    alerts.answerNext(0); // merge
    alerts.answerNext(1); // no update now
    mergeItem()->trigger();
    ASSERT_EQ(alerts.asked().size(), 2);
    EXPECT_EQ(alerts.asked().first().message,
              u"You are merging 2 issues into a new TPB which will remove the original issues "
              "from your local database. Continue?"_s);
    EXPECT_EQ(alerts.asked().last().message,
              u"Would you like to update the new TPB from Ostrel?"_s);
    ASSERT_EQ(comics().size(), 2u);
    EXPECT_TRUE(comicWithId(u"5003"_s));
    EXPECT_FALSE(comicWithId(u"5001"_s));
    model::CBComic* paperback = nullptr;
    for (model::CBComic* comic : comics())
        if (comic->valueForKey(u"IsTPB").toBool())
            paperback = comic;
    ASSERT_TRUE(paperback);
    EXPECT_EQ(paperback->valueForKey(u"Stories").toObjects().size(), 2);
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(OnlineJourneyTest, TheEditWindowAddsIssuesFoundOnlineAsStoriesOfItsPaperback)
{
    addByBarcodes(false, {kCode1});
    model::CBComic* comic = comicWithId(u"5001"_s);
    ASSERT_TRUE(comic);
    select(comic);
    ASSERT_TRUE(trigger(QLatin1String(document::MenuActions::kEditItem)));
    CBComicEditWindow* edit = openedEditWindow();
    ASSERT_TRUE(edit);

    whenModal<AddWindow>([this](AddWindow& window) {
        window.tabAction(AddWindowPresenter::BarcodeTab)->trigger();
        SearchTabPage* page = window.page(AddWindowPresenter::BarcodeTab);
        EXPECT_TRUE(page->paperbackButton()->isHidden());
        page->tab().queue().clear();
        for (const QString& code : {kCode2, kCode3})
            submit(*page, code);
        searchQueuedCodes(*page, 2);
        page->updateButtons();
        QTest::mouseClick(page->addSelectedButton(), Qt::LeftButton);
        // The window closes by itself once the issues are added.
    });
    QTest::mouseClick(edit->findChild<QPushButton*>(u"addTPBIssuesButton"_s), Qt::LeftButton);
    EXPECT_FALSE(qobject_cast<AddWindow*>(QApplication::activeModalWidget()));
    EXPECT_EQ(edit->storiesTable()->rowCount(), 2);
    edit->commitWindow();
    QCoreApplication::processEvents();

    ASSERT_EQ(comics().size(), 1u);
    EXPECT_EQ(comics().front(), comic);
    EXPECT_TRUE(comic->valueForKey(u"IsTPB").toBool());
    QStringList stories;
    for (model::Reflectable* story : comic->valueForKey(u"Stories").toObjects())
        stories << story->valueForKey(u"Title").toString();
    stories.sort();
    EXPECT_EQ(stories, (QStringList{u"Dawn Patrol"_s, u"Into the Dark"_s}));
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(OnlineJourneyTest, TheStoryPanelFindsAStoryCover)
{
    addByBarcodes(true);
    ASSERT_EQ(comics().size(), 1u);
    model::CBComic* paperback = comics().front();
    select(paperback);
    ASSERT_TRUE(trigger(QLatin1String(document::MenuActions::kEditItem)));
    CBComicEditWindow* edit = openedEditWindow();
    ASSERT_TRUE(edit);
    edit->storiesTable()->selectRow(0);
    edit->editStory();
    CBStoryPanel* panel = edit->storyPanel();
    ASSERT_TRUE(panel);
    whenModal<SearchImagesWindow>([](SearchImagesWindow& window) {
        auto* use = window.findChild<QPushButton*>(u"useButton"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return use->isEnabled(); }, 10000));
        QTest::mouseClick(use, Qt::LeftButton);
    });
    QTest::mouseClick(panel->findChild<QPushButton*>(u"findStoryCoverButton"_s), Qt::LeftButton);
    const QList<test::FakeOnlineRequest> searched = requestsTo(u"/findcover_v2.php"_s);
    ASSERT_EQ(searched.size(), 1);
    // A story's search tells the service nothing when a picture is used.
    EXPECT_TRUE(requestsTo(u"/find-cover-notify.php"_s).isEmpty());
    panel->commitWindow();
    edit->commitWindow();
    QCoreApplication::processEvents();

    bool storyHasCover = false;
    for (model::Reflectable* story : paperback->valueForKey(u"Stories").toObjects()) {
        const QString cover = story->valueForKey(u"FrontCover").toString();
        storyHasCover |= !cover.isEmpty() &&
                         !fileBytes(session.document()->package().imagesPath(), cover).isEmpty();
    }
    EXPECT_TRUE(storyHasCover);
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(OnlineJourneyTest, AFailedCoverUploadSaysWhatFailed)
{
    addByBarcodes(false, {kCode1});
    model::CBComic* comic = comicWithId(u"5001"_s);
    ASSERT_TRUE(comic);
    select(comic);
    struct Case {
        const char* name;
        test::FakeFaultRule fault;
        QString reason;
    };
    const Case cases[] = {
        {"database down", {test::FakeFault::Drop}, u"The online database could not be reached."_s},
        {"upload refused",
         {test::FakeFault::Http500, 0, u"/xml/comics/uploadfile.php"_s},
         u"The picture did not reach the online database."_s},
    };
    for (const Case& c : cases) {
        server.clearFaults();
        server.addFault(c.fault);
        alerts.answerNext(0);
        ASSERT_TRUE(trigger(QLatin1String(document::MenuActions::kUploadCoverSelectedItem)))
            << c.name;
        EXPECT_EQ(alerts.asked().last().informativeText,
                  u"Error while uploading cover. "_s + c.reason)
            << c.name;
    }
    EXPECT_FALSE(context().hasChanges());
}

// With the online database's address cleared in the preferences, Online > Upload Cover Image and
// Online > Submit say that no address is set and where to set it, as the searches do, instead of
// a server that could not be reached.
TEST_F(OnlineJourneyTest, WithoutAnAddressUploadAndSubmitSayWhereToSetIt)
{
    addByBarcodes(false, {kCode1});
    model::CBComic* comic = comicWithId(u"5001"_s);
    ASSERT_TRUE(comic);
    select(comic);
    ASSERT_TRUE(defaults.setValue(QLatin1String(OnlineSettingsKeys::kQueryHost), QString()));
    const qsizetype requests = server.requests().size();
    for (const char* command :
         {document::MenuActions::kUploadCoverSelectedItem, document::MenuActions::kSubmitToOstrel}) {
        SCOPED_TRACE(command);
        alerts.answerNext(0);
        const qsizetype before = alerts.asked().size();
        ASSERT_TRUE(trigger(QLatin1String(command)));
        EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 10000));
        ASSERT_EQ(alerts.asked().size(), before + 1);
        const QString said = alerts.asked().last().informativeText;
        EXPECT_TRUE(said.contains(u"no address is set for the online database"_s,
                                  Qt::CaseInsensitive))
            << said.toStdString();
        EXPECT_TRUE(said.contains(u"in the preferences"_s)) << said.toStdString();
        EXPECT_FALSE(said.contains(u"could not be reached"_s)) << said.toStdString();
    }
    EXPECT_EQ(server.requests().size(), requests);
    EXPECT_FALSE(context().hasChanges());
}

// Whether any row below `rows` still carries a check mark, whole or partial.
bool anyChecked(const CBSearchResult::Children& rows)
{
    return std::any_of(rows.begin(), rows.end(), [](const auto& row) {
        return row->isChecked() != CBSearchResult::Unchecked || anyChecked(row->children());
    });
}

// The tabs that list what the database sent keep their rows after a run, so that the user may
// add more of them: only the check marks go, and the status still counts the rows shown.
TEST_F(OnlineJourneyTest, AfterARunTheListTabsKeepTheirRowsWithoutCheckMarks)
{
    // Daily updates list the series the collection holds.
    auto* harbor = dynamic_cast<model::CBSeries*>(
        model::CBItem::newObjectWithEntityName(u"Series"_s, context()));
    ASSERT_TRUE(harbor);
    harbor->setDisplayName(u"Harbor Lights"_s);
    harbor->setTavID(200);
    QString error;
    ASSERT_TRUE(context().save(&error)) << error.toStdString();

    struct Case {
        const char* name;
        int tab;
        // Shows the tab's rows and checks some of them.
        std::function<void(AddWindow&, SearchTabPage&)> checkRows;
    };
    const Case cases[] = {
        {"new releases: one issue", AddWindowPresenter::NewReleasesTab,
         [this](AddWindow& window, SearchTabPage& page) {
             ASSERT_TRUE(QTest::qWaitFor(
                 [&] {
                     return !requestsTo(u"/newreleases.php"_s).isEmpty() &&
                            !page.tab().isSearching();
                 },
                 10000));
             window.newReleasesChoice()->setCurrentIndex(ReleaseListPresenter::AllReleases);
             emit window.newReleasesChoice()->activated(ReleaseListPresenter::AllReleases);
             CBSearchResult* nightOwl = seriesRow(page.tab(), u"Night Owl"_s);
             ASSERT_TRUE(nightOwl && !nightOwl->children().empty());
             nightOwl->children().front()->setIsChecked(CBSearchResult::Checked);
         }},
        {"daily updates: a whole series", AddWindowPresenter::DailyUpdatesTab,
         [this](AddWindow&, SearchTabPage& page) {
             ASSERT_TRUE(QTest::qWaitFor(
                 [&] {
                     return !requestsTo(u"/dailyupdates.php"_s).isEmpty() &&
                            !page.tab().isSearching();
                 },
                 10000));
             CBSearchResult* series = seriesRow(page.tab(), u"Harbor Lights"_s);
             ASSERT_TRUE(series);
             series->setIsChecked(CBSearchResult::Checked);
         }},
        {"title search: one issue of a series", AddWindowPresenter::TitleTab,
         [this](AddWindow&, SearchTabPage& page) {
             submit(page, u"Night Owl"_s);
             ASSERT_TRUE(QTest::qWaitFor([&] { return !page.tab().isPassRunning(); }, 10000));
             CBSearchResult* series = seriesRow(page.tab(), u"Night Owl"_s);
             ASSERT_TRUE(series);
             page.tab().expand(*series);
             ASSERT_TRUE(QTest::qWaitFor([&] { return series->children().size() == 3; }, 10000));
             series->children().front()->setIsChecked(CBSearchResult::Checked);
         }},
    };
    whenModal<AddWindow>([&](AddWindow& window) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            window.tabAction(c.tab)->trigger();
            SearchTabPage& page = *window.page(c.tab);
            SearchTabPresenter& tab = page.tab();
            c.checkRows(window, page);
            page.updateButtons();
            const size_t rows = tab.shownResults().size();
            const QString status = page.statusLabel()->text();
            ASSERT_GT(rows, 0u);
            ASSERT_TRUE(status.endsWith(u"Results"_s) || status.endsWith(u"Result"_s))
                << status.toStdString();

            QSignalSpy ended(&pipeline(), &CBAddController::runDidEnd);
            ASSERT_TRUE(page.addSelectedButton()->isEnabled());
            QTest::mouseClick(page.addSelectedButton(), Qt::LeftButton);
            ASSERT_TRUE(ended.count() > 0 || ended.wait(20000));
            EXPECT_TRUE(QTest::qWaitFor([&] { return !anyChecked(tab.shownResults()); }, 5000));
            EXPECT_EQ(tab.shownResults().size(), rows);
            EXPECT_EQ(page.outline()->model()->rowCount(), static_cast<int>(rows));
            EXPECT_EQ(tab.queue().count(), 1);
            EXPECT_EQ(page.statusLabel()->text(), status);
            EXPECT_FALSE(page.paperbackButton()->isEnabled());
        }
        window.commitWindow();
    });
    ASSERT_TRUE(trigger(u"addAutomatically"_s));
    QStringList ids;
    for (const model::CBComic* comic : comics())
        ids.append(comic->TAVID());
    ids.sort();
    EXPECT_EQ(ids, (QStringList{u"5001"_s, u"5003"_s, u"6001"_s, u"6002"_s}));
}

// The series the title tab completes from, as its entry line's completer offers them for
// `typed`.
QStringList offeredSeries(const SearchTabPage& page, const QString& typed)
{
    QCompleter* completer = page.entry()->completer();
    if (!completer)
        return {};
    completer->setCompletionPrefix(typed);
    QStringList offered;
    for (int row = 0; row < completer->completionCount(); ++row) {
        completer->setCurrentRow(row);
        offered.append(completer->currentCompletion());
    }
    return offered;
}

// The title tab completes from the series the collection holds now: one the run just added, and
// one renamed while the window was closed.
// The issue rows (check box shown, nothing below them) of a tab's series.
std::vector<CBSearchResult*> issueRows(const CBSearchResult& series)
{
    std::vector<CBSearchResult*> issues;
    for (const auto& child : series.children())
        if (!child->shouldHideCheckBox() && !child->hasChildren() &&
            !SearchTabPresenter::isShowAllRow(*child))
            issues.push_back(child.get());
    return issues;
}

TEST_F(OnlineJourneyTest, EachTabTitlesTheWindowAndItsAddButtonsFollowTheRows)
{
    // Daily updates list the series the collection holds; the pull list follows "Night Owl".
    auto* harbor = dynamic_cast<model::CBSeries*>(
        model::CBItem::newObjectWithEntityName(u"Series"_s, context()));
    ASSERT_TRUE(harbor);
    harbor->setDisplayName(u"Harbor Lights"_s);
    harbor->setTavID(200);
    QString error;
    ASSERT_TRUE(context().save(&error)) << error.toStdString();
    defaults.setValue(QLatin1String(PullListPresenter::kFavoritesKey),
                      QVariantList{QVariantMap{{u"$class"_s, u"CBSearchResultComic"_s},
                                               {u"seriesID"_s, u"100"_s},
                                               {u"title"_s, u"Night Owl"_s},
                                               {u"publisherName"_s, u"Arcadia Press"_s}}});

    // Shows the tab's rows; answers two rows the user may check, the first an issue row.
    using ShowRows = std::function<std::vector<CBSearchResult*>(AddWindow&, SearchTabPage&)>;
    // The issues of the series `title` once the outline has opened it.
    const auto openedIssues = [this](SearchTabPage& page, CBSearchResult* series) {
        if (!series)
            return std::vector<CBSearchResult*>{};
        page.outline()->expand(page.tab().results().indexOf(series));
        EXPECT_TRUE(QTest::qWaitFor([&] { return issueRows(*series).size() >= 2; }, 10000));
        // One look, one request: the reply's redraw does not ask again.
        const qsizetype lists = issueListRequests().size();
        QTest::qWait(300);
        EXPECT_EQ(issueListRequests().size(), lists);
        return issueRows(*series);
    };
    // A list tab's rows, once its own query has answered.
    const auto listed = [this, openedIssues](const char* path, const QString& title) -> ShowRows {
        return [this, openedIssues, path, title](AddWindow&, SearchTabPage& page) {
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    return (!path || !requestsTo(QLatin1String(path)).isEmpty()) &&
                           !page.tab().isSearching();
                },
                10000));
            return openedIssues(page, seriesRow(page.tab(), title));
        };
    };
    struct Case {
        int tab;
        QString title;
        ShowRows showRows;
    };
    const Case cases[] = {
        {AddWindowPresenter::TitleTab, u"Add Comics Automatically - Search"_s,
         [this, openedIssues](AddWindow&, SearchTabPage& page) {
             submit(page, u"Night Owl"_s);
             EXPECT_TRUE(QTest::qWaitFor([&] { return !page.tab().isPassRunning(); }, 10000));
             return openedIssues(page, seriesRow(page.tab(), u"Night Owl"_s));
         }},
        // A scan lists its own issue; the series' show-all row brings the others.
        {AddWindowPresenter::BarcodeTab, u"Add Comics Automatically - Search"_s,
         [this, openedIssues](AddWindow&, SearchTabPage& page) {
             submit(page, kCode1);
             EXPECT_TRUE(QTest::qWaitFor(
                 [&] { return !page.tab().isPassRunning() && !page.tab().shownResults().empty(); },
                 10000));
             CBSearchResult* series = seriesRow(page.tab(), u"Night Owl"_s);
             if (!series || series->children().empty())
                 return std::vector<CBSearchResult*>{};
             EXPECT_TRUE(page.tab().showAllIssues(*series->children().back()));
             return openedIssues(page, series);
         }},
        // New releases list one issue of "Night Owl" and "Harbor Lights" without its issues.
        {AddWindowPresenter::NewReleasesTab, u"Add Comics Automatically - New Releases"_s,
         [this](AddWindow& window, SearchTabPage& page) {
             EXPECT_TRUE(QTest::qWaitFor(
                 [&] {
                     return !requestsTo(u"/newreleases.php"_s).isEmpty() &&
                            !page.tab().isSearching();
                 },
                 10000));
             window.newReleasesChoice()->setCurrentIndex(ReleaseListPresenter::AllReleases);
             emit window.newReleasesChoice()->activated(ReleaseListPresenter::AllReleases);
             CBSearchResult* nightOwl = seriesRow(page.tab(), u"Night Owl"_s);
             CBSearchResult* harbor = seriesRow(page.tab(), u"Harbor Lights"_s);
             if (!nightOwl || !harbor || issueRows(*nightOwl).empty())
                 return std::vector<CBSearchResult*>{};
             return std::vector<CBSearchResult*>{issueRows(*nightOwl).front(), harbor};
         }},
        {AddWindowPresenter::DailyUpdatesTab, u"Add Comics Automatically - Daily Updates"_s,
         listed("/dailyupdates.php", u"Harbor Lights"_s)},
        {AddWindowPresenter::PullListTab, u"Add Comics Automatically - Favorites"_s,
         listed(nullptr, u"Night Owl"_s)},
    };
    const auto checkTab = [&](AddWindow& window, const Case& c) {
        window.tabAction(c.tab)->trigger();
        EXPECT_EQ(window.windowTitle(), c.title);
        SearchTabPage& page = *window.page(c.tab);
        const std::vector<CBSearchResult*> rows = c.showRows(window, page);
        ASSERT_GE(rows.size(), 2u);
        CBSearchResult* issue = rows[0];
        ASSERT_TRUE(issue->parentResult());
        // What the search checked and selected by itself is undone first.
        for (const auto& row : page.tab().shownResults())
            row->setIsChecked(CBSearchResult::Unchecked);
        CBOutlineView& outline = *page.outline();
        outline.setCurrentIndex({});
        ResultTreeModel& model = page.tab().results();
        const auto check = [&](CBSearchResult* row) {
            model.setData(model.indexOf(row), Qt::Checked, Qt::CheckStateRole);
        };

        struct Step {
            const char* name;
            std::function<void()> act;
            const char* addTitle;
            bool addEnabled;
            bool paperbackShown;
        };
        const Step steps[] = {
            {"nothing selected", [] {}, "Add Selected", false, false},
            {"an issue row selected", [&] { outline.setCurrentIndex(model.indexOf(issue)); },
             "Add Selected", true, false},
            {"a series row selected",
             [&] { outline.setCurrentIndex(model.indexOf(issue->parentResult())); }, "Add Selected",
             false, false},
            {"one checked", [&] { check(rows[0]); }, "Add Checked", true, false},
            {"two checked", [&] { check(rows[1]); }, "Add Checked", true, true},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            step.act();
            const QPushButton& add = *page.addSelectedButton();
            EXPECT_EQ(add.text(), QLatin1String(step.addTitle));
            EXPECT_EQ(add.isEnabled(), step.addEnabled);
            EXPECT_EQ(!page.paperbackButton()->isHidden(), step.paperbackShown);
            EXPECT_EQ(page.paperbackButton()->isEnabled(), step.paperbackShown);
        }
    };
    whenModal<AddWindow>([&](AddWindow& window) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.title.toStdString() + " on tab " + std::to_string(c.tab));
            checkTab(window, c);
        }
        window.commitWindow();
    });
    ASSERT_TRUE(trigger(u"addAutomatically"_s));
    EXPECT_TRUE(comics().empty());
}

TEST_F(OnlineJourneyTest, TheTitleCompletionsFollowTheCollectionsSeries)
{
    whenModal<AddWindow>([this](AddWindow& window) {
        const SearchTabPage& page = *window.page(AddWindowPresenter::TitleTab);
        EXPECT_TRUE(offeredSeries(page, u"Nig"_s).isEmpty());
        searchTitleAndCheckSeries(window, u"Night Owl"_s);
        addAndClose(window, window.page(AddWindowPresenter::TitleTab)->addSelectedButton());
        EXPECT_EQ(offeredSeries(page, u"nig"_s), QStringList{u"Night Owl"_s});
    });
    ASSERT_TRUE(trigger(u"addAutomatically"_s));
    ASSERT_EQ(comics().size(), 3u);

    model::CBSeries* series = comicWithId(u"5001"_s)->Series();
    ASSERT_TRUE(series);
    series->setDisplayName(u"Night Owls"_s);
    QString error;
    ASSERT_TRUE(context().save(&error)) << error.toStdString();
    whenModal<AddWindow>([](AddWindow& window) {
        EXPECT_EQ(offeredSeries(*window.page(AddWindowPresenter::TitleTab), u"Night"_s),
                  QStringList{u"Night Owls"_s});
        window.commitWindow();
    });
    ASSERT_TRUE(trigger(u"addAutomatically"_s));
}

// A comic linked elsewhere while the window was closed no longer owns its former issue, and the
// comics a run added are owned at once in the rows of the next search.
TEST_F(OnlineJourneyTest, OwnedRowsFollowComicsRelinkedMeanwhileAndAddedByTheRun)
{
    model::CBComic* stored = storeComicLinkedToFirstFlight();
    ASSERT_TRUE(stored);
    QString error;

    // Searches Night Owl again and answers which of its issues show as owned.
    const auto ownedAfterSearch = [this](AddWindow& window) {
        window.tabAction(AddWindowPresenter::TitleTab)->trigger();
        SearchTabPage& page = *window.page(AddWindowPresenter::TitleTab);
        submit(page, u"Night Owl"_s);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page.tab().isPassRunning(); }, 10000));
        CBSearchResult* series = seriesRow(page.tab(), u"Night Owl"_s);
        if (!series)
            return QStringList{u"no series"_s};
        page.tab().expand(*series);
        EXPECT_TRUE(QTest::qWaitFor([&] { return series->children().size() == 3; }, 10000));
        return shownIssuesOf(page, *series).owned;
    };
    whenModal<AddWindow>([&](AddWindow& window) {
        EXPECT_EQ(ownedAfterSearch(window), QStringList{u"5001"_s});
        window.commitWindow();
    });
    ASSERT_TRUE(trigger(u"addAutomatically"_s));

    // The comic is linked to another issue while the window is closed.
    stored->setTAVID(u"9001"_s);
    ASSERT_TRUE(context().save(&error)) << error.toStdString();
    whenModal<AddWindow>([&](AddWindow& window) {
        EXPECT_EQ(ownedAfterSearch(window), QStringList{});
        SearchTabPage& page = *window.page(AddWindowPresenter::TitleTab);
        seriesRow(page.tab(), u"Night Owl"_s)->setIsChecked(CBSearchResult::Checked);
        page.updateButtons();
        QSignalSpy ended(&pipeline(), &CBAddController::runDidEnd);
        QTest::mouseClick(page.addSelectedButton(), Qt::LeftButton);
        ASSERT_TRUE(ended.count() > 0 || ended.wait(20000));
        EXPECT_EQ(ownedAfterSearch(window), (QStringList{u"5001"_s, u"5002"_s, u"5003"_s}));
        window.commitWindow();
    });
    ASSERT_TRUE(trigger(u"addAutomatically"_s));
    EXPECT_EQ(comics().size(), 4u);
}

// What a user meets when a checked series' issue list cannot be had during a run: the run ends,
// the progress bar goes, the progress line says what failed and the store holds only whole
// comics; an error status that still carries the list is a reply; and a series whose issues the
// user already loaded is not asked for them again.
TEST_F(OnlineJourneyTest, ARunMeetsTheSeriesIssueListFailingOrAlreadyLoaded)
{
    struct Case {
        const char* name;
        test::FakeFault fault; // on the run's first issue-list request
        QString series;
        bool expandFirst; // the user opens the series before adding it
        int added;
        int alerts;
        QString progress; // the progress line after the run begins with it
        int issueListsInRun;
    };
    const Case cases[] = {
        {"an answer that is no reply", test::FakeFault::Garbage, u"Night Owl"_s, false, 0, 0,
         u"0 comics added, 1 left out (Request failed"_s, 1},
        // The network layer sends a GET whose connection was dropped once more.
        {"the server closes the connection", test::FakeFault::Drop, u"Night Owl"_s, false, 0, 1,
         u"0 comics added; adding stopped: 127.0.0.1:"_s, 2},
        {"status 500 with the list in its body", test::FakeFault::Http500, u"Night Owl"_s, false, 3,
         0, u"3 comics added"_s, 1},
        {"the issues are already loaded", test::FakeFault::None, u"Harbor Lights"_s, true, 2, 0,
         u"2 comics added"_s, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearFaults();
        for (int answer = 0; answer < c.alerts; ++answer)
            alerts.answerNext(0);
        const qsizetype alertsBefore = alerts.asked().size();
        const size_t comicsBefore = comics().size();
        whenModal<AddWindow>([&](AddWindow& window) {
            searchTitleAndCheckSeries(window, c.series);
            SearchTabPage& page = *window.page(AddWindowPresenter::TitleTab);
            if (c.expandFirst) {
                CBSearchResult* series = seriesRow(page.tab(), c.series);
                page.tab().expand(*series);
                ASSERT_TRUE(QTest::qWaitFor([&] { return !series->children().empty(); }, 10000));
            }
            server.clearRequests();
            server.addFault(
                {c.fault, 0, u"/details.php"_s, c.fault == test::FakeFault::Drop ? 2 : 1});
            QSignalSpy ended(&pipeline(), &CBAddController::runDidEnd);
            QTest::mouseClick(page.addSelectedButton(), Qt::LeftButton);
            ASSERT_TRUE(ended.count() > 0 || ended.wait(20000));
            EXPECT_FALSE(pipeline().isRunning());
            const auto* bar = window.findChild<QProgressBar*>();
            ASSERT_TRUE(bar);
            EXPECT_FALSE(bar->isVisible());
            const QString progress = window.progressLabel()->text();
            EXPECT_TRUE(progress.startsWith(c.progress)) << progress.toStdString();
            EXPECT_EQ(issueListRequests().size(), c.issueListsInRun);
            window.commitWindow();
        });
        ASSERT_TRUE(trigger(u"addAutomatically"_s));
        EXPECT_EQ(alerts.asked().size() - alertsBefore, c.alerts);
        EXPECT_EQ(comics().size() - comicsBefore, static_cast<size_t>(c.added));
        for (const model::CBComic* comic : comics()) {
            EXPECT_FALSE(comic->valueForKey(u"Title").toString().isEmpty());
            EXPECT_FALSE(comic->valueForKey(u"FrontCover").toString().isEmpty());
        }
        EXPECT_FALSE(context().hasChanges());
    }
}

// The picture `path` of the loopback database, once `view` has fetched it and shows it in its page.
::testing::AssertionResult showsOnlinePicture(QTextBrowser& view, const QUrl& picture)
{
    const bool shown = QTest::qWaitFor(
        [&] {
            const QVariant image = view.document()->resource(QTextDocument::ImageResource, picture);
            return image.canConvert<QImage>() && !image.value<QImage>().isNull();
        },
        10000);
    if (!shown)
        return ::testing::AssertionFailure()
               << picture.toString().toStdString() << " is not shown in "
               << view.toHtml().left(2000).toStdString();
    return ::testing::AssertionSuccess();
}

// On a fresh install every tab's preview shows the installed preview template's page from the
// first opening on, before any row was chosen: not a blank pane.
TEST_F(OnlineJourneyTest, EveryTabsPreviewIsStyledFromTheFirstOpening)
{
    whenModal<AddWindow>([](AddWindow& window) {
        for (int tab = 0; tab < AddWindowPresenter::TabCount; ++tab) {
            SCOPED_TRACE(tab);
            const QTextDocument& page = *window.page(tab)->preview()->document();
            EXPECT_NE(page.rootFrame()->frameFormat().background().style(), Qt::NoBrush)
                << page.toHtml().toStdString();
        }
        window.commitWindow();
    });
    ASSERT_TRUE(trigger(u"addAutomatically"_s));
}

// An issue whose details were fetched shows its cover in the add window's preview: the cover is
// an address on the online database, not a file.
TEST_F(OnlineJourneyTest, TheAddWindowsPreviewShowsTheCoverOfTheFetchedIssue)
{
    whenModal<AddWindow>([this](AddWindow& window) {
        window.tabAction(AddWindowPresenter::TitleTab)->trigger();
        SearchTabPage& page = *window.page(AddWindowPresenter::TitleTab);
        submit(page, u"Night Owl"_s);
        SearchTabPresenter& tab = page.tab();
        ASSERT_TRUE(QTest::qWaitFor([&] { return seriesRow(tab, u"Night Owl"_s); }, 10000));
        CBSearchResult* series = seriesRow(tab, u"Night Owl"_s);
        tab.expand(*series);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return !series->children().empty() &&
                       series->children().front()->detail(u"issueID"_s) == u"5001"_s;
            },
            10000));
        const auto& model = static_cast<const ResultTreeModel&>(*page.outline()->model());
        const QModelIndex issue = model.indexOf(series->children().front().get());
        page.outline()->scrollTo(issue);
        const QPoint at = page.outline()->visualRect(issue).center();
        QTest::mouseClick(page.outline()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(page.outline()->viewport(), Qt::LeftButton, {}, at);
        EXPECT_TRUE(showsOnlinePicture(*page.preview(),
                                       QUrl(server.baseUrl() + u"/images/5001-front.png"_s)));
        window.commitWindow();
    });
    ASSERT_TRUE(trigger(u"addAutomatically"_s));
    EXPECT_TRUE(comics().empty());
}

// The link window's preview of the selected match shows the match's cover from the online
// database beside the comic's own page.
TEST_F(OnlineJourneyTest, TheLinkWindowsMatchPreviewShowsTheMatchsCover)
{
    addByBarcodes(false, {kCode2});
    model::CBComic* comic = comicWithId(u"5002"_s);
    ASSERT_TRUE(comic);
    select(comic);
    ASSERT_TRUE(trigger(QLatin1String(document::MenuActions::kUnlinkItems)));
    select(comic);
    whenModal<LinkWindow>([this](LinkWindow& window) {
        auto* preview = dynamic_cast<QTextBrowser*>(window.resultPreview().widget());
        ASSERT_TRUE(preview);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (const test::FakeOnlineRequest& request : server.requests())
                    if (request.path.startsWith(u"/images/5002-front"_s))
                        return true;
                return false;
            },
            10000));
        EXPECT_TRUE(
            showsOnlinePicture(*preview, QUrl(server.baseUrl() + u"/images/5002-front.png"_s)));
        window.reject();
    });
    ASSERT_TRUE(trigger(QLatin1String(document::MenuActions::kLinkItems)));
    EXPECT_NE(comic->TAVID(), u"5002"_s);
}

// A scanned comic's series row offers the rest of the series with a double click on its last
// row: the whole list comes once, with only the scanned issue still checked, and the add takes
// that one comic.
TEST_F(OnlineJourneyTest, ShowingAllIssuesOfAScannedSeriesKeepsOnlyTheScanCheckedAndAsksOnce)
{
    whenModal<AddWindow>([&](AddWindow& window) {
        window.tabAction(AddWindowPresenter::BarcodeTab)->trigger();
        SearchTabPage& page = *window.page(AddWindowPresenter::BarcodeTab);
        submit(page, kCode1);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !page.tab().isPassRunning() && !page.tab().shownResults().empty(); },
            10000));
        CBSearchResult* series = seriesRow(page.tab(), u"Night Owl"_s);
        ASSERT_TRUE(series && !series->children().empty());
        ASSERT_EQ(issueRows(*series).size(), 1u);
        ASSERT_EQ(issueRows(*series).front()->isChecked(), CBSearchResult::Checked);
        CBSearchResult* showAll = series->children().back().get();
        ASSERT_TRUE(SearchTabPresenter::isShowAllRow(*showAll));

        CBOutlineView& outline = *page.outline();
        ResultTreeModel& model = page.tab().results();
        outline.expand(model.indexOf(series));
        server.clearRequests();
        // The outline's double click on the row, as the view reports it.
        emit outline.doubleClicked(model.indexOf(showAll));
        const bool listed = QTest::qWaitFor([&] { return issueRows(*series).size() == 3; }, 10000);
        if (!listed) {
            window.commitWindow();
            FAIL() << "the series lists " << issueRows(*series).size() << " issues";
        }
        QTest::qWait(300);
        EXPECT_EQ(issueListRequests().size(), 1) << "one double click, one request";
        QStringList checked;
        for (const CBSearchResult* issue : issueRows(*series))
            if (issue->isChecked() == CBSearchResult::Checked)
                checked << issue->tavID();
        EXPECT_EQ(checked, QStringList{u"5001"_s}) << "only the scanned issue";
        page.updateButtons();
        addAndClose(window, page.addSelectedButton());
    });
    ASSERT_TRUE(trigger(u"addAutomatically"_s));
    ASSERT_EQ(comics().size(), 1u);
    EXPECT_EQ(comics().front()->TAVID(), u"5001"_s);
}

// A comic scanned again and not wanted twice: the progress line says it is already in the
// collection, not that nothing was added.
TEST_F(OnlineJourneyTest, ADeclinedDuplicateReadsAlreadyInCollection)
{
    whenModal<AddWindow>([&](AddWindow& window) {
        scanAndAdd(window, kCode1);
        EXPECT_EQ(window.progressLabel()->text(), u"1 comic added"_s);
        alerts.answerNext(1); // No: not again
        scanAndAdd(window, kCode1);
        EXPECT_EQ(window.progressLabel()->text(), u"Already in Collection"_s);
        window.commitWindow();
    });
    ASSERT_TRUE(trigger(u"addAutomatically"_s));
    ASSERT_EQ(alerts.asked().size(), 1);
    EXPECT_EQ(alerts.asked().front().message, u"Already in Collection"_s);
    EXPECT_EQ(comics().size(), 1u);
}

// New releases shown "In Database" follow the collection from one opening of the window to the
// next: a series that came into the collection meanwhile shows its release.
TEST_F(OnlineJourneyTest, TheListTabsFollowSeriesAddedWhileTheWindowWasClosed)
{
    const auto shownSeries = [](SearchTabPresenter& tab) {
        QStringList titles;
        for (const auto& row : tab.shownResults())
            titles << row->detail(row->titleKey());
        return titles;
    };
    whenModal<AddWindow>([&](AddWindow& window) {
        window.tabAction(AddWindowPresenter::NewReleasesTab)->trigger();
        SearchTabPage& page = *window.page(AddWindowPresenter::NewReleasesTab);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return !requestsTo(u"/newreleases.php"_s).isEmpty() && !page.tab().isSearching();
            },
            10000));
        window.newReleasesChoice()->setCurrentIndex(ReleaseListPresenter::CollectionReleases);
        emit window.newReleasesChoice()->activated(ReleaseListPresenter::CollectionReleases);
        EXPECT_TRUE(shownSeries(page.tab()).isEmpty()) << "the collection holds no series yet";
        window.commitWindow();
    });
    ASSERT_TRUE(trigger(u"addAutomatically"_s));

    auto* harbor = dynamic_cast<model::CBSeries*>(
        model::CBItem::newObjectWithEntityName(u"Series"_s, context()));
    ASSERT_TRUE(harbor);
    harbor->setDisplayName(u"Harbor Lights"_s);
    harbor->setTavID(200);
    QString error;
    ASSERT_TRUE(context().save(&error)) << error.toStdString();

    whenModal<AddWindow>([&](AddWindow& window) {
        SearchTabPage& page = *window.page(AddWindowPresenter::NewReleasesTab);
        EXPECT_EQ(window.windowTitle(), u"Add Comics Automatically - New Releases"_s);
        EXPECT_EQ(shownSeries(page.tab()), QStringList{u"Harbor Lights"_s});
        EXPECT_EQ(page.outline()->model()->rowCount(), 1);
        window.commitWindow();
    });
    ASSERT_TRUE(trigger(u"addAutomatically"_s));
    EXPECT_EQ(requestsTo(u"/newreleases.php"_s).size(), 1) << "the stored answer is used";
}

// A title search that takes its time says what it searches for while it runs, and the number
// of results once it has them.
TEST_F(OnlineJourneyTest, TheStatusLineSaysWhatATitleSearchLooksFor)
{
    server.addFault({test::FakeFault::None, 1500, u"/searchseries.php"_s, 1});
    whenModal<AddWindow>([&](AddWindow& window) {
        window.tabAction(AddWindowPresenter::TitleTab)->trigger();
        SearchTabPage& page = *window.page(AddWindowPresenter::TitleTab);
        page.entry()->clear();
        QTest::keyClicks(page.entry(), u"Night Owl"_s);
        QTest::mouseClick(page.entryButton(), Qt::LeftButton);
        if (!page.tab().isPassRunning() && page.searchAllButton()->isEnabled())
            QTest::mouseClick(page.searchAllButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return page.tab().isSearching(); }, 5000));
        EXPECT_EQ(page.statusLabel()->text(), u"Searching for \"Night Owl\"..."_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page.tab().isPassRunning(); }, 10000));
        EXPECT_TRUE(page.statusLabel()->text().endsWith(u"Results"_s))
            << page.statusLabel()->text().toStdString();
        window.commitWindow();
    });
    ASSERT_TRUE(trigger(u"addAutomatically"_s));
}

} // namespace
} // namespace cv::app
