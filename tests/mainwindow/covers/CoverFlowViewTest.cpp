/*
 * Drives a real cover flow widget over ten generated covers and checks its index, painting,
 * clicks, wheel steps and dropped requests. The fixture writes the covers and then gives the view
 * its cache, role and model; tests that need loaded covers first show the view and wait for them
 * to arrive. One test joins the flow and three list views through the selection sync and moves a
 * manual clock to see when details are asked for. The screenshot test is skipped unless an
 * environment variable names a folder.
 */
#include "CoverFiles.h"
#include "ManualClock.h"

#include "mainwindow/covers/CoverCache.h"
#include "mainwindow/covers/ItemViewsSync.h"
#include "mainwindow/widgets/covers/CoverFlowView.h"

#include <QApplication>
#include <QDir>
#include <QItemSelectionModel>
#include <QListView>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace cv
{
namespace
{

using namespace std::chrono_literals;

// The fixture stores each cover's path under this role and tells the view to read the same one, so
// the two must agree.
constexpr int kCoverRole = Qt::UserRole + 1;

// Hues lie 37 degrees apart, so neighbours are easy to tell by colour: row 4 has hue 148 and row 5
// has 185. Saturation and value are the same for each row, which lets a test read a lower value as
// shading.
QColor colourOf(int row)
{
    return QColor::fromHsv((row * 37) % 360, 230, 230);
}

// Ten generated covers in a model of the kind the item list hands to the cover views.
class CoverFlowFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        cache = std::make_unique<CoverCache>(thumbnails.path());
        for (int row = 0; row < 10; ++row) {
            const QString path = covers.filePath(QStringLiteral("%1.jpg").arg(row));
            ASSERT_TRUE(test::writeCover(path, {400, 600}, colourOf(row), QString::number(row)));
            auto* item = new QStandardItem(QStringLiteral("Starfall Saga #%1").arg(row + 1));
            item->setData(path, kCoverRole);
            model.appendRow(item);
        }
        flow.setCoverCache(cache.get());
        flow.setCoverRole(kCoverRole);
        flow.setModel(&model);
        flow.resize(720, 360);
    }

    // Shows the view and waits until every cover it shows has arrived and been painted.
    void showAndSettle()
    {
        flow.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&flow));
        // Repainting on each poll draws what has arrived so far. A failed cover keeps the answer
        // false, so the wait runs out after ten seconds and the test fails instead of looking at a
        // half-filled view.
        const auto settled = [this] {
            flow.repaint();
            const auto& s = cache->stats();
            return s.decodes + s.diskHits >= expectedCovers() && s.failures == 0;
        };
        ASSERT_TRUE(QTest::qWaitFor(settled, 10000));
        QTest::qWait(CoverFlowViewWait);
        QApplication::processEvents();
    }

    // Counts the current cover and up to kSideCovers neighbours on either side, cut off at the
    // ends of the model. At row 0 the left side adds nothing, so the answer is kSideCovers + 1, or
    // the number of rows if that is smaller.
    qint64 expectedCovers() const
    {
        const int first = std::max(0, flow.currentIndex() - CoverFlowView::kSideCovers);
        const int last =
            std::min(model.rowCount() - 1, flow.currentIndex() + CoverFlowView::kSideCovers);
        return last - first + 1;
    }

    static constexpr int CoverFlowViewWait = 400; // longer than a slide

    // Members are destroyed in reverse order: the view goes before the model and the cache it was
    // given, and the temporary folders go last.
    QTemporaryDir covers;
    QTemporaryDir thumbnails;
    std::unique_ptr<CoverCache> cache;
    QStandardItemModel model;
    CoverFlowView flow;
};

// Each channel may differ by up to 39, which leaves room for JPEG loss and smooth scaling, where
// an exact match would fail.
bool closeTo(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

TEST_F(CoverFlowFixture, CurrentIndexFollowsKeysAndModelChanges)
{
    EXPECT_EQ(flow.currentIndex(), 0);
    QSignalSpy changed(&flow, &CoverFlowView::currentIndexChanged);
    QTest::keyClick(&flow, Qt::Key_Right);
    EXPECT_EQ(flow.currentIndex(), 1);
    QTest::keyClick(&flow, Qt::Key_End);
    EXPECT_EQ(flow.currentIndex(), 9);
    QTest::keyClick(&flow, Qt::Key_Right);
    EXPECT_EQ(flow.currentIndex(), 9);
    flow.setCurrentIndex(42);
    flow.setCurrentIndex(-1);
    EXPECT_EQ(flow.currentIndex(), 9);
    // Only the moves 0 to 1 and 1 to 9 count. The key press at the last cover and the out-of-range
    // indexes 42 and -1 neither move the view nor send a signal.
    EXPECT_EQ(changed.size(), 2);

    QSignalSpy activated(&flow, &CoverFlowView::activated);
    QTest::keyClick(&flow, Qt::Key_Return);
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated.first().at(0).toInt(), 9);

    // Five rows remain, so index 9 no longer exists; the view falls back to the last row, 4, and
    // reports that. An empty model gives -1.
    model.removeRows(5, 5);
    EXPECT_EQ(flow.currentIndex(), 4);
    EXPECT_EQ(changed.last().at(0).toInt(), 4);
    model.clear();
    EXPECT_EQ(flow.currentIndex(), -1);
}

// The probe points are worked out from the view's size. At 720 by 360, `side` is 198 and the floor
// line is at 244, so the middle probe is (360, 96) and the right one (514, 96). If the view's
// layout changes, these factors have to change with it.
TEST_F(CoverFlowFixture, PaintsTheCoversAndAClickChoosesOne)
{
    flow.setCurrentIndex(4);
    showAndSettle();
    const QImage shot = flow.grab().toImage();

    // The current cover faces the viewer in the middle, upright, above the floor line.
    const int side = int(std::min(flow.height() * 0.55, flow.width() * 0.3));
    const int baseline = int(flow.height() * 0.68);
    // The probe must land on plain cover colour, clear of the white number and the dark band that
    // writeCover paints.
    const QPoint middle(flow.width() / 2, baseline - side * 3 / 4);
    EXPECT_TRUE(closeTo(shot.pixelColor(middle), colourOf(4)))
        << shot.pixelColor(middle).name().toStdString();
    // The next cover is turned away on the right and darker.
    const QPoint right(flow.width() / 2 + int(side * 0.78), baseline - side * 3 / 4);
    const QColor next = shot.pixelColor(right);
    // Both source colours have value 230, so a lower value here comes from shading and not from a
    // different hue.
    EXPECT_LT(next.value(), colourOf(5).value());

    QTest::mouseClick(&flow, Qt::LeftButton, {}, right);
    EXPECT_EQ(flow.currentIndex(), 5);
}

TEST_F(CoverFlowFixture, WheelStepsThroughCovers)
{
    // A wheel notch is 120 units. Turning down by 240 is two notches, which takes the view from
    // cover 0 to 2.
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&flow, &wheel);
    EXPECT_EQ(flow.currentIndex(), 2);
    QWheelEvent half(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -60), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&flow, &half);
    EXPECT_EQ(flow.currentIndex(), 2) << "half a notch waits for the other half";
    // The second -60 completes a notch with the first, so the view has to keep the remainder
    // between events.
    QApplication::sendEvent(&flow, &half);
    EXPECT_EQ(flow.currentIndex(), 3);
}

TEST_F(CoverFlowFixture, CoversScrolledPastAreDropped)
{
    showAndSettle();
    auto far = std::make_unique<QStandardItemModel>();
    // A long row of covers, most of them files the cache has never seen.
    for (int row = 0; row < 400; ++row) {
        auto* item = new QStandardItem(QString::number(row));
        // The suffix makes 400 different paths out of ten file names, so no two rows can share a
        // cache entry.
        item->setData(model.item(row % 10)->data(kCoverRole).toString() +
                          QStringLiteral("?%1").arg(row),
                      kCoverRole);
        far->appendRow(item);
    }
    flow.setModel(far.get());
    // The loop never waits for covers, so requests from one stop can still be queued when the view
    // has moved 20 rows on. Those are the ones the cache should give up.
    for (int row = 0; row < 400; row += 20) {
        flow.setCurrentIndex(row);
        flow.repaint();
    }
    EXPECT_GT(cache->stats().dropped, 0);
    // `far` is destroyed when the test ends, before the fixture's view, so the view gets the
    // longer-lived model back first.
    flow.setModel(&model);
}

// Real widgets kept in step by the sync, as the main window will wire them.
class WidgetPort : public ItemViewsPort
{
public:
    WidgetPort(QListView& list, QListView& thumbnails, CoverFlowView& flow, QListView& shelf)
        : m_list(list)
        , m_thumbnails(thumbnails)
        , m_flow(flow)
        , m_shelf(shelf)
    {
    }

    // Rows in the order details were asked for, so a test can check both the number of requests
    // and the latest.
    QList<int> details;

    // The selection model promises no order for its indexes; sorting makes the result comparable
    // with a plain list.
    static QList<int> rowsOf(const QAbstractItemView& view)
    {
        QList<int> rows;
        for (const QModelIndex& index : view.selectionModel()->selectedIndexes())
            rows.append(index.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    QList<int> listSelection() const override { return rowsOf(m_list); }
    void selectListRows(const QList<int>& rows) override { select(m_list, rows); }
    void selectThumbnails(const QList<int>& rows) override { select(m_thumbnails, rows); }
    void selectCoverFlow(int row) override { m_flow.setCurrentIndex(row); }
    void selectShelf(const QList<int>& rows) override { select(m_shelf, rows); }
    // The views share one model here, so there is nothing to reload.
    void reloadCovers() override {}
    bool isCollectible(int) const override { return true; }
    void showDetails(int row) override { details.append(row); }
    void setDetailTab(int) override {}

private:
    // The rows go in as one selection with one call, so the view never passes through a half-made
    // state that the sync would hear about. An empty list clears the view.
    static void select(QAbstractItemView& view, const QList<int>& rows)
    {
        QItemSelection selection;
        for (const int row : rows) {
            const QModelIndex index = view.model()->index(row, 0);
            selection.select(index, index);
        }
        view.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    }

    QListView& m_list;
    QListView& m_thumbnails;
    CoverFlowView& m_flow;
    QListView& m_shelf;
};

TEST_F(CoverFlowFixture, ChoosingACoverSelectsTheSameItemEverywhere)
{
    QListView list;
    QListView thumbnails;
    QListView shelf;
    for (QListView* view : {&list, &thumbnails, &shelf}) {
        view->setModel(&model);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    thumbnails.setViewMode(QListView::IconMode);
    WidgetPort port(list, thumbnails, flow, shelf);
    test::ManualClock clock;
    ItemViewsSync sync(port, clock.schedule());
    // The widget is also the connection's context, so the connection ends with it. Changes made by
    // the port pass through the same signal, which means the sync hears its own changes come back.
    const auto report = [&sync](ItemView view, const QAbstractItemView& widget) {
        QObject::connect(
            widget.selectionModel(), &QItemSelectionModel::selectionChanged, &widget,
            [&sync, view, &widget] { sync.selectionChanged(view, WidgetPort::rowsOf(widget)); });
    };
    report(ItemView::List, list);
    report(ItemView::Thumbnails, thumbnails);
    report(ItemView::Shelf, shelf);
    QObject::connect(&flow, &CoverFlowView::currentIndexChanged, &flow,
                     [&sync](int row) { sync.selectionChanged(ItemView::CoverFlow, {row}); });

    // The view has to be made current first, because the sync ignores reports from cover views
    // that are not in front.
    sync.setCurrentView(ItemView::CoverFlow);
    flow.setCurrentIndex(3);
    EXPECT_EQ(WidgetPort::rowsOf(list), QList<int>{3});
    EXPECT_EQ(WidgetPort::rowsOf(thumbnails), QList<int>{3});
    EXPECT_EQ(WidgetPort::rowsOf(shelf), QList<int>{3});
    // The cover flow's details wait 860 ms: nothing may come at 859, and the next millisecond
    // brings the request.
    clock.advance(859ms);
    EXPECT_TRUE(port.details.isEmpty());
    clock.advance(1ms);
    EXPECT_EQ(port.details, QList<int>{3});

    sync.setCurrentView(ItemView::Thumbnails);
    // A selection in the thumbnails does not have that pause; its details come on the next turn,
    // so advancing by 0 ms is enough.
    thumbnails.selectionModel()->select(model.index(6, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(flow.currentIndex(), 6);
    EXPECT_EQ(WidgetPort::rowsOf(list), QList<int>{6});
    clock.advance(0ms);
    EXPECT_EQ(port.details.last(), 6);

    thumbnails.selectionModel()->clearSelection();
    EXPECT_TRUE(WidgetPort::rowsOf(list).isEmpty()) << "clearing a cover view clears the list";
}

// Saves what a user sees: run with CV_SCREENSHOT_DIR set (and, under a real display,
// CV_SCREENSHOT_HOLD_MS to keep the window up for a screen grab).
TEST_F(CoverFlowFixture, Screenshot)
{
    const QString folder = qEnvironmentVariable("CV_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "CV_SCREENSHOT_DIR not set";
    flow.resize(900, 420);
    flow.setWindowTitle(QStringLiteral("Cover flow"));
    flow.setCurrentIndex(4);
    showAndSettle();
    ASSERT_TRUE(flow.grab().save(QDir(folder).filePath(QStringLiteral("coverflow.png"))));
    // An unset variable reads as 0, so without a hold time the test ends at once.
    QTest::qWait(qEnvironmentVariableIntValue("CV_SCREENSHOT_HOLD_MS"));
}

} // namespace
} // namespace cv
