/*
 * Drives the details pane with real templates, a real text browser and a scheduler whose time
 * moves only when a test advances it. A selection becomes a page after 300 ms: the pane then asks
 * the subject for its page in the chosen variant and hands it to the browser. pagesShown counts
 * the pages that really arrived, which tells a skipped or failed page from one that looks the
 * same. The screenshot tests write images and run only when a folder is given in the environment.
 */
#include "folders/DetailsPageFixture.h"

#include "support/ui/ManualScheduler.h"

#include "folders/CBTemplateItem.h"
#include "folders/CBTemplateManager.h"
#include "folders/CBTemplateSubItem.h"
#include "folders/widgets/BarChartView.h"
#include "folders/widgets/DetailsPane.h"
#include "folders/widgets/PieChartView.h"
#include "folders/widgets/TextBrowserDetailsView.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace cv;
using namespace cv::folders::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace
{

// The page writer's stand-in: the fixture comic under another title, in the chosen variant.
QByteArray pageOf(const QString& title, const CBTemplateSubItem& variant)
{
    // Template paths are relative, so the fixture needs the base folder together with the two file
    // names.
    DetailsPageFixture fixture;
    fixture.folder = variant.parent()->basePath();
    fixture.xslFile = variant.parent()->xslFile();
    fixture.cssFile = variant.cssFile();
    // Only the title changes, so a test can tell from the browser's text which comic is shown.
    return fixture.page().replace("Lanterns over Harrowgate", title.toUtf8());
}

class DetailsPaneTest : public testing::Test
{
protected:
    explicit DetailsPaneTest(const QString& variant = u"Light"_s)
        : templates(QStringLiteral(CV_RESOURCES_DIR "/Templates"),
                    TemplateSettings{u"Tarnel"_s, variant, {}, {}, {}})
    {
        // The scan has to come before any page is shown, because until then no details template
        // can be chosen.
        templates.refreshTemplates();
        auto view = std::make_unique<TextBrowserDetailsView>();
        // Kept before the view is moved into the pane, which owns it from then on. The pointer is
        // valid only while the pane lives.
        browser = view.get();
        pane = std::make_unique<DetailsPane>(std::move(view), scheduler, templates);
        pane->resize(700, 800);
    }

    // The address of key is what identifies the subject, so callers pass a fixture member. A
    // literal would bind to a temporary and leave a dangling address by the time the page is
    // rendered.
    DetailsSubject comic(const int& key, const QString& title)
    {
        return {&key, true,
                [title](const CBTemplateSubItem& variant) { return pageOf(title, variant); }};
    }

    QString shownText() const { return browser->toPlainText(); }

    // The pane is built on the scheduler and the templates, so it is declared after them and
    // destroyed before them.
    test::ManualScheduler scheduler;
    CBTemplateManager templates;
    TextBrowserDetailsView* browser = nullptr;
    std::unique_ptr<DetailsPane> pane;
    const int first = 1, second = 2, third = 3;
};

// Each new selection starts the delay again. They come at 0, 100 and 200 ms, so nothing may appear
// at 499 ms and one page must appear at 500.
TEST_F(DetailsPaneTest, SelectionsWithinTheDelayRenderOnlyTheLast)
{
    ASSERT_TRUE(templates.detailsTemplate());
    pane->showDetailsFor(comic(first, u"First Light"_s));
    scheduler.advance(100ms);
    pane->showDetailsFor(comic(second, u"Second Wind"_s));
    scheduler.advance(100ms);
    pane->showDetailsFor(comic(third, u"Third Tide"_s));
    scheduler.advance(299ms);
    EXPECT_EQ(pane->pagesShown(), 0);
    scheduler.advance(1ms);
    EXPECT_EQ(pane->pagesShown(), 1);
    EXPECT_TRUE(shownText().contains(u"Third Tide"_s)) << shownText().toStdString();
    EXPECT_FALSE(shownText().contains(u"Second Wind"_s));
    // The earlier two selections must not leave timers behind that would render later.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(DetailsPaneTest, NoSelectionShowsTheEmptyPageAndFoldersShowNothing)
{
    pane->showDetailsFor(comic(first, u"First Light"_s));
    scheduler.advance(300ms);
    ASSERT_EQ(pane->pagesShown(), 1);

    // A folder row leaves the page as it was.
    pane->showDetailsFor({&second, false, {}});
    // The full delay passes, so an unchanged count means that the folder was ignored and not
    // merely still waiting.
    scheduler.advance(300ms);
    EXPECT_EQ(pane->pagesShown(), 1);
    EXPECT_TRUE(shownText().contains(u"First Light"_s));

    // An empty subject differs from a folder: it replaces the page with a blank one, and that
    // counts as a page shown.
    pane->showDetailsFor({});
    scheduler.advance(300ms);
    EXPECT_EQ(pane->pagesShown(), 2);
    EXPECT_TRUE(shownText().trimmed().isEmpty());
}

TEST_F(DetailsPaneTest, ABrokenPageKeepsTheLastOneAndSaysWhy)
{
    pane->showDetailsFor(comic(first, u"First Light"_s));
    scheduler.advance(300ms);
    // The page is not well-formed XML, so it fails after the delay, when it is turned into
    // something to show.
    pane->showDetailsFor({&second, true, [](const CBTemplateSubItem&) {
                              return QByteArray("<comicinfo><unclosed>");
                          }});
    scheduler.advance(300ms);
    // The count stays at 1 because the broken page never reached the browser.
    EXPECT_EQ(pane->pagesShown(), 1);
    EXPECT_FALSE(pane->lastError().isEmpty());
    EXPECT_TRUE(shownText().contains(u"First Light"_s));

    // The same subject again once its item changed: rendered anew.
    pane->showDetailsFor(comic(first, u"First Light"_s));
    scheduler.advance(300ms);
    pane->refreshDetails();
    scheduler.advance(300ms);
    // The first page is one, returning to it after the failed one makes two, and the refresh makes
    // three. The refresh must not be skipped for naming the subject already shown, and a good page
    // clears the old error.
    EXPECT_EQ(pane->pagesShown(), 3);
    EXPECT_TRUE(pane->lastError().isEmpty());
}

// One call fills both charts, and the second call checks that old slices and bars are dropped.
TEST_F(DetailsPaneTest, StatisticsTabShowsBothCharts)
{
    std::vector<StatisticsEntry> entries;
    for (int i = 0; i < 20; ++i)
        entries.push_back({u"Series %1"_s.arg(i + 1), 20 - i});
    pane->setStatistics(u"Comics by Series"_s, statisticsChartsFor(entries, 0));
    pane->setTab(DetailsPane::StatisticsTab);
    pane->show();
    // The charts are laid out for the size they get when the window appears, so their geometry is
    // read only after that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
    EXPECT_EQ(pane->currentIndex(), int(DetailsPane::StatisticsTab));
    EXPECT_EQ(pane->pieChart()->pieGeometry().slices.size(), 15u);
    EXPECT_EQ(pane->barChart()->barGeometry().bars.size(), 20u);

    // Without entries the pie is emptied, but the bar chart still gets its single zero bar.
    pane->setStatistics(u"Comics by Series"_s, statisticsChartsFor({}, 0));
    EXPECT_TRUE(pane->pieChart()->pieGeometry().slices.empty());
    EXPECT_EQ(pane->barChart()->barGeometry().bars.size(), 1u);
}

// What a new user sees: run with CV_SCREENSHOT_DIR set.
class DarkDetailsPaneTest : public DetailsPaneTest
{
protected:
    // The base constructor takes the variant, since the settings are fixed once the template
    // manager is built.
    DarkDetailsPaneTest()
        : DetailsPaneTest(u"Dark"_s)
    {
    }
};

// Returns nothing because the fatal assertions need a void function. The folder must exist
// already, as it is not created here.
void saveShot(QWidget& widget, const QString& name)
{
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    // This is real time for the window to settle and has nothing to do with the manual scheduler's
    // 300 ms.
    QTest::qWait(300);
    const QString folder = qEnvironmentVariable("CV_SCREENSHOT_DIR");
    ASSERT_TRUE(widget.grab().save(QDir(folder).filePath(name)));
    // Keeps the window open for a look by eye. An unset variable gives 0, so there is normally no
    // extra wait.
    QTest::qWait(qEnvironmentVariableIntValue("CV_SCREENSHOT_HOLD_MS"));
}

TEST_F(DetailsPaneTest, Screenshot)
{
    if (qEnvironmentVariableIsEmpty("CV_SCREENSHOT_DIR"))
        GTEST_SKIP() << "CV_SCREENSHOT_DIR not set";
    pane->showDetailsFor(comic(first, u"Lanterns over Harrowgate"_s));
    scheduler.advance(300ms);
    saveShot(*pane, u"details-light.png"_s);

    std::vector<StatisticsEntry> entries;
    const QStringList series = {u"Tarnel"_s,     u"Starfall Saga"_s, u"Harrowgate"_s,
                                u"Ember Road"_s, u"Quill & Ink"_s,   u"Mire"_s,
                                u"Sable"_s,      u"Lamplighter"_s,   u"Northwind"_s};
    // Spreads the counts without random numbers, so every run draws the same picture: the first
    // four are 3, 10, 17 and 3 + 21 % 19 = 5.
    for (int i = 0; i < series.size(); ++i)
        entries.push_back({series[i], 3 + (i * 7) % 19});
    pane->setStatistics(u"Comics by Series"_s, statisticsChartsFor(entries, 0));
    pane->setTab(DetailsPane::StatisticsTab);
    saveShot(*pane, u"details-statistics.png"_s);
}

TEST_F(DarkDetailsPaneTest, Screenshot)
{
    // The same guard as for the light variant, since without a folder there is nowhere to save the
    // image.
    if (qEnvironmentVariableIsEmpty("CV_SCREENSHOT_DIR"))
        GTEST_SKIP() << "CV_SCREENSHOT_DIR not set";
    pane->showDetailsFor(comic(first, u"Lanterns over Harrowgate"_s));
    scheduler.advance(300ms);
    saveShot(*pane, u"details-dark.png"_s);
}

} // namespace
