/*
 * Follows covers from a file path in the model to pixels on the shelf. Painting a row through
 * ThumbDelegate asks CoverRequests for its cover, the CoverCache loads it, and a later paint shows
 * it in place of the placeholder. Some tests drive the delegate directly on an image with the
 * fixture's own requests; others show a ThumbnailView, which has requests of its own. Loading
 * results arrive while events are processed, so tests must wait and paint again before they look
 * at covers, and the cache's counters tell how much was loaded, dropped or failed.
 */
#include "CoverFiles.h"

#include "mainwindow/ItemListRoles.h"
#include "mainwindow/covers/CoverCache.h"
#include "mainwindow/covers/CoverRequests.h"
#include "mainwindow/covers/ShelfBoards.h"
#include "mainwindow/covers/ThumbGeometry.h"
#include "mainwindow/widgets/covers/ThumbDelegate.h"
#include "mainwindow/widgets/covers/ThumbnailView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace cv
{
namespace
{

using mainwindow::CoverPathRole;

const QColor kCoverColour(220, 30, 30);

// Uses ranges rather than the exact colour, so small shifts from decoding and scaling do not
// matter.
bool isCoverRed(QRgb pixel)
{
    return qRed(pixel) > 180 && qGreen(pixel) < 80 && qBlue(pixel) < 80;
}

bool isDark(QRgb pixel)
{
    return qGray(pixel) < 120;
}

// The placeholder: a pale grey-blue blank.
bool isPlaceholder(QRgb pixel)
{
    // Pure white is excluded because paintRow starts from a white image: a delegate that painted
    // nothing must not pass. Blue at least as strong as red keeps reddish pixels out.
    return qRed(pixel) > 190 && qGreen(pixel) > 190 && qBlue(pixel) > 190 &&
           qBlue(pixel) >= qRed(pixel) && !(pixel == qRgb(255, 255, 255));
}

// Members are destroyed in reverse order, so the requests go before the cache they were given.
class ThumbFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        cache = std::make_unique<CoverCache>(thumbnails.path());
        requests.setCache(cache.get());
    }

    // The file format follows the suffix of the name. A failed save is reported with EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    QString writeRedCover(const QString& name, QSize size = {400, 600})
    {
        const QString path = covers.filePath(name);
        QImage image(size, QImage::Format_RGB32);
        image.fill(kCoverColour);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    void addRow(const QString& coverPath)
    {
        auto* item = new QStandardItem(QStringLiteral("Comic %1").arg(model.rowCount() + 1));
        item->setData(coverPath, CoverPathRole);
        model.appendRow(item);
    }

    // Waits until `count` loads have finished, each decoded, read back or failed.
    void waitForLoads(qint64 count)
    {
        // The counters run from the cache's creation, so `count` is a total for the test and not
        // the number of loads since the last wait. Failures count too, or a bad cover would hold
        // the wait until its timeout.
        const auto done = [this, count] {
            const auto& s = cache->stats();
            return s.decodes + s.diskHits + s.failures >= count;
        };
        ASSERT_TRUE(QTest::qWaitFor(done, 10000));
        // The counters may reach the total before the replies are delivered; this lets queued ones
        // through.
        QApplication::processEvents();
    }

    // Paints row 0 with `delegate` into a white image one row in size.
    QImage paintRow(const ThumbDelegate& delegate, int row, bool selected = false)
    {
        QStyleOptionViewItem option;
        // Whichever row is asked for, it is painted at the origin, so positions from coverRect fit
        // every row.
        option.rect = QRect(QPoint(0, 0), delegate.sizeHint(option, model.index(row, 0)));
        option.state =
            QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
        QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
        // Pixels the delegate leaves alone stay exactly white, which the checks for a missing
        // shadow or highlight rely on.
        image.fill(Qt::white);
        QPainter painter(&image);
        delegate.paint(&painter, option, model.index(row, 0));
        painter.end();
        return image;
    }

    // Where the delegate draws a cover of `imageSize` in a row at the origin.
    static QRect coverRect(const ThumbDelegate& delegate, QSize imageSize)
    {
        // Asks for the size without a row, so it counts on all rows being equally large.
        const QSize rowSize = delegate.sizeHint({}, {});
        const QRect row(QPoint(0, 0), rowSize);
        // The cover is decoded to fit the cell's box, which keeps its proportions.
        const QRectF frame = ThumbGeometry::imageFrame(delegate.cellFrame(row), imageSize);
        // The fitted frame is moved onto the plank before rounding to whole pixels, the same steps
        // the expected picture is built on.
        return ThumbDelegate::standingOnPlank(frame, row).toRect();
    }

    QTemporaryDir covers;
    QTemporaryDir thumbnails;
    std::unique_ptr<CoverCache> cache;
    CoverRequests requests;
    QStandardItemModel model;
};

TEST_F(ThumbFixture, DelegatePaintsPlaceholderThenCoverWithShadowAndHighlight)
{
    addRow(writeRedCover(QStringLiteral("red.png")));
    ThumbDelegate delegate(requests);
    // Worked out from the image size alone, so it is known before anything is loaded and the same
    // points can be compared in each state.
    const QRect cover = coverRect(delegate, {400, 600});
    ASSERT_FALSE(cover.isEmpty());

    const QImage loading = paintRow(delegate, 0);
    EXPECT_TRUE(isPlaceholder(loading.pixel(cover.center())))
        << std::hex << loading.pixel(cover.center());
    EXPECT_EQ(loading.pixel(cover.right() + 3, cover.center().y()), qRgb(255, 255, 255))
        << "no shadow until the cover is there";
    // Nothing but the paint above asked for the cover.
    EXPECT_EQ(requests.pending(), 1);

    waitForLoads(1);
    const QImage ready = paintRow(delegate, 0);
    EXPECT_TRUE(isCoverRed(ready.pixel(cover.center())));
    EXPECT_TRUE(isDark(ready.pixel(cover.right() + 1, cover.center().y()))) << "dark frame";
    // Sampled down and to the right, outside the dark frame; a faint shadow is enough, as anything
    // below 250 differs from the white ground.
    EXPECT_LT(qGray(ready.pixel(cover.right() + 4, cover.center().y() + 4)), 250) << "shadow";
    EXPECT_EQ(ready.pixel(cover.center().x(), cover.top() - 10), qRgb(255, 255, 255));
    // Covers stand on the plank: the cover ends on the board's stand line.
    const int rowHeight = delegate.sizeHint({}, {}).height();
    // QRect::bottom() is the last row of pixels inside, so the edge lies one further down. The
    // tolerance of 1 takes up the rounding in coverRect.
    EXPECT_NEAR(cover.bottom() + 1, rowHeight * ShelfBoards::kStandLine, 1.0);

    const QImage selected = paintRow(delegate, 0, true);
    EXPECT_NE(selected.pixel(cover.center().x(), cover.top() - 10), qRgb(255, 255, 255))
        << "the highlight band reaches above the cover";

    delegate.setShadowsOn(false);
    const QImage flat = paintRow(delegate, 0);
    // The same point as in the loading picture: with shadows off, it is white again although the
    // cover is there.
    EXPECT_EQ(flat.pixel(cover.right() + 3, cover.center().y()), qRgb(255, 255, 255));
}

TEST_F(ThumbFixture, BadCoversKeepThePlaceholder)
{
    const QString notImage = covers.filePath(QStringLiteral("text.jpg"));
    const QString empty = covers.filePath(QStringLiteral("empty.png"));
    const QString huge = covers.filePath(QStringLiteral("huge.png"));
    const QString headerOnly = covers.filePath(QStringLiteral("header.png"));
    {
        QFile text(notImage);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("this is not a picture");
        QFile zero(empty);
        ASSERT_TRUE(zero.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(test::writeHugePng(huge, 20000));
    ASSERT_TRUE(test::writePngHeaderOnly(headerOnly, 20000));
    // Six rows but only five loads: the last path is empty, so there is nothing to load for it.
    for (const QString& path : {notImage, empty, huge, headerOnly,
                                covers.filePath(QStringLiteral("missing.png")), QString()})
        addRow(path);

    ThumbDelegate delegate(requests);
    // As a view does: a reply answers its request.
    QObject::connect(cache.get(), &CoverCache::coverFailed, cache.get(),
                     [this](CoverCache::Ticket ticket) { requests.take(ticket); });
    // Only the proportions matter here, since the centre of the placeholder is all that is
    // sampled.
    const QRect cover = coverRect(delegate, {2, 3});
    // These paints only send the requests; their images are thrown away.
    for (int row = 0; row < model.rowCount(); ++row)
        paintRow(delegate, row);
    waitForLoads(5);
    EXPECT_EQ(cache->stats().failures, 5);
    // Painting every row again would send new requests for failed covers if failures were not
    // remembered, which the pending count below would show.
    for (int row = 0; row < model.rowCount(); ++row) {
        SCOPED_TRACE(row);
        const QImage image = paintRow(delegate, row);
        EXPECT_TRUE(isPlaceholder(image.pixel(cover.center())))
            << std::hex << image.pixel(cover.center());
    }
    EXPECT_EQ(requests.pending(), 0) << "a cover that failed is not asked for again";
    // The limit is 1,572,864,000 bytes. A picture of 20000 by 20000 at four bytes a pixel takes
    // 1,600,000,000, so decoding one in full would break it.
    EXPECT_LT(test::peakResidentBytes(), 1500LL * 1024 * 1024);
}

// The rows have no covers and the view gets no cache, as only sizes and positions are looked at.
TEST_F(ThumbFixture, ScaleSizesCellsAndBoardTiles)
{
    for (int row = 0; row < 30; ++row)
        addRow({});
    ThumbnailView view;
    view.setModel(&model);
    view.setBackgroundImage(ShelfBoards::board(0));
    view.resize(800, 500);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    EXPECT_TRUE(view.setThumbnailScale(1.5));
    // Lets a postponed layout run before rectangles are read.
    QApplication::processEvents();
    EXPECT_EQ(view.visualRect(model.index(0, 0)).size(), QSize(150, 170));
    EXPECT_EQ(view.visualRect(model.index(1, 0)).topLeft(), QPoint(150, 0))
        << "cells meet edge to edge, so rows keep step with the board";
    // The tile is 458 × 1.5 = 687 wide. Its height must equal the row height of 170, or the boards
    // would drift away from the covers row by row.
    EXPECT_EQ(view.backgroundTileSize(), QSize(687, 170));
    EXPECT_FALSE(view.setThumbnailScale(1.5)) << "the same scale again is a no-op";

    EXPECT_TRUE(view.setThumbnailScale(4.5));
    // Setting a scale does not limit it; the cap is a separate call that takes 4.5 down to 4.0,
    // giving tiles of 458 × 4 = 1832 by 100 × 4 + 20 = 420.
    EXPECT_TRUE(view.capScaleForShelf());
    EXPECT_DOUBLE_EQ(view.thumbnailScale(), 4.0);
    EXPECT_EQ(view.backgroundTileSize(), QSize(1832, 420));
    EXPECT_FALSE(view.capScaleForShelf());

    EXPECT_TRUE(view.setThumbnailScale(1.0));
    EXPECT_TRUE(view.setThumbnailScale(1.0)) << "1.0 is always applied again";
    QApplication::processEvents();
    EXPECT_EQ(view.visualRect(model.index(0, 0)).size(), QSize(100, 120));
}

TEST_F(ThumbFixture, BoardsAreTiledFromTheContentTopAndScrollWithIt)
{
    // Enough rows for the content to be far taller than the view, so that the scroll to 50 below
    // is possible.
    for (int row = 0; row < 400; ++row)
        addRow({});
    // Top half red, bottom half blue: each row of cells shows red above blue.
    QImage board(ShelfBoards::kBoardWidth, ShelfBoards::kBoardHeight, QImage::Format_RGB32);
    board.fill(Qt::red);
    // The painter is a temporary and ends with this statement, so the board is no longer being
    // painted on when the view receives it.
    QPainter(&board).fillRect(0, board.height() / 2, board.width(), board.height() / 2, Qt::blue);
    ThumbnailView view;
    view.setModel(&model);
    view.setBackgroundImage(board);
    view.resize(600, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QApplication::processEvents();

    const auto boardAt = [&view](int y) {
        view.viewport()->repaint();
        return QColor(view.viewport()->grab().toImage().pixel(3, y));
    };
    // Rows are 120 high at scale 1; x = 3 lies left of every cover.
    EXPECT_EQ(boardAt(20), QColor(Qt::red));
    // The colour changes at 60, halfway down a tile of 120: y 20 is red and 100 is blue, while 140
    // is 20 into the second tile and red again.
    EXPECT_EQ(boardAt(100), QColor(Qt::blue));
    EXPECT_EQ(boardAt(140), QColor(Qt::red)) << "the next row starts a new tile";
    view.verticalScrollBar()->setValue(50);
    EXPECT_EQ(boardAt(20), QColor(Qt::blue)) << "content y 70 lies in the blue half";
    EXPECT_EQ(boardAt(80), QColor(Qt::red)) << "content y 130 is the second row's top";
}

TEST_F(ThumbFixture, RightClickSelectsTheCoverThenAsksForTheListMenu)
{
    for (int row = 0; row < 12; ++row)
        addRow({});
    ThumbnailView view;
    view.setModel(&model);
    view.resize(800, 500);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QApplication::processEvents();

    // Filled while the signal is being sent, not after the click, so it shows what a menu handler
    // would find selected at that moment.
    QList<QList<int>> selectionAtMenu;
    QObject::connect(&view, &ThumbnailView::listMenuRequested, &view,
                     [&] { selectionAtMenu.append(view.selectedRows()); });
    QSignalSpy userSelections(&view, &ThumbnailView::rowsSelected);
    // A right click, as the window system delivers it: the press, then the context-menu event.
    const auto rightClick = [&view](QPoint at) {
        QTest::mouseClick(view.viewport(), Qt::RightButton, {}, at);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
        QApplication::sendEvent(view.viewport(), &menu);
    };

    rightClick(view.visualRect(model.index(5, 0)).center());
    ASSERT_EQ(selectionAtMenu.size(), 1);
    EXPECT_EQ(selectionAtMenu.last(), QList<int>{5}) << "selected before the menu is asked for";
    EXPECT_EQ(view.currentIndex().row(), 5);
    EXPECT_GE(userSelections.count(), 1) << "the selection sync hears of it";

    // Selected from code first, so that the next click lands on a cover that already belongs to a
    // larger selection.
    view.selectRows({2, 5}, false);
    rightClick(view.visualRect(model.index(2, 0)).center());
    EXPECT_EQ(selectionAtMenu.last(), (QList<int>{2, 5})) << "a selected cover keeps the rest";

    // Row 3 is not part of the selection, so the click replaces it instead of keeping it.
    rightClick(view.visualRect(model.index(3, 0)).center());
    EXPECT_EQ(selectionAtMenu.last(), QList<int>{3});

    // Twelve cells of 100 in a view 800 wide fill two rows, which end at y 240, so a point near
    // the bottom of the 500 high view hits no cover. The menu is still asked for, with nothing
    // selected.
    rightClick(QPoint(5, view.viewport()->height() - 5)); // below the last row
    EXPECT_TRUE(selectionAtMenu.last().isEmpty());
    EXPECT_EQ(selectionAtMenu.size(), 4);
}

// Covers the cache has never seen, far more than fit on screen, in a view laid out and shown.
class ScrollFixture : public ThumbFixture
{
protected:
    // The base SetUp has to come first because it creates the cache that the view is given.
    void SetUp() override
    {
        ThumbFixture::SetUp();
        const QString source = writeRedCover(QStringLiteral("source.png"));
        for (int row = 0; row < 3000; ++row) {
            const QString link = covers.filePath(QStringLiteral("%1.png").arg(row));
            // Links give 3000 different paths to load without writing 3000 pictures.
            ASSERT_TRUE(QFile::link(source, link));
            addRow(link);
        }
        view.setCoverCache(cache.get());
        view.setModel(&model);
        view.resize(600, 400);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        const QModelIndex last = model.index(model.rowCount() - 1, 0);
        // The scroll bar's maximum is final only once the last row has its place, and fling()
        // computes its steps from it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.visualRect(last).isValid(); }, 5000))
            << "laid out in batches";
        // Lets the first screen finish, so its requests do not mix with those of the test.
        ASSERT_TRUE(QTest::qWaitFor([this] { return view.coverRequests().pending() == 0; }, 10000));
    }

    // Scrolls to the bottom in 20 steps, painting each, without letting a reply in.
    void fling()
    {
        QScrollBar* bar = view.verticalScrollBar();
        for (int step = 1; step <= 20; ++step) {
            bar->setValue(bar->maximum() * step / 20);
            view.viewport()->repaint();
        }
    }

    // A cell that is only partly visible counts as on screen. With no pending rows this passes, so
    // a test that expects some must check that itself.
    void expectOnlyVisibleRowsPending()
    {
        for (const int row : view.coverRequests().pendingRows()) {
            EXPECT_TRUE(view.visualRect(model.index(row, 0)).intersects(view.viewport()->rect()))
                << "row " << row << " is off screen but still waited for";
        }
    }

    // Dropped requests are left out, which makes this the work actually done by the cache.
    qint64 loads() const
    {
        const auto& s = cache->stats();
        return s.decodes + s.diskHits + s.failures;
    }

    // Belongs to the derived fixture, so it is destroyed before the model and cache in the base.
    ThumbnailView view;
};

TEST_F(ScrollFixture, RequestsOfCellsScrolledAwayAreDropped)
{
    // With no delay each step asks for its covers at once, which is what gives the next step
    // something to drop.
    view.setRequestDelay(std::chrono::milliseconds(0));
    fling();
    EXPECT_GT(cache->stats().dropped, 0);
    EXPECT_FALSE(view.coverRequests().pendingRows().isEmpty());
    expectOnlyVisibleRowsPending();

    // Only what is on screen arrives, and it shows.
    ASSERT_TRUE(QTest::qWaitFor([this] { return view.coverRequests().pending() == 0; }, 10000));
    view.viewport()->repaint();
    // Includes the first screen loaded in SetUp. Without dropping, covers passed on the way would
    // be loaded as well.
    EXPECT_LT(loads(), 3000 / 4);
    const QRect cell = view.visualRect(model.index(model.rowCount() - 1, 0));
    // coverRect works from a row at the origin, so the result is moved to where the last cell
    // stands in the viewport.
    const QRect cover = coverRect(*view.thumbDelegate(), {400, 600}).translated(cell.topLeft());
    EXPECT_TRUE(isCoverRed(view.viewport()->grab().toImage().pixel(cover.center())));
}

TEST_F(ScrollFixture, AFlingAsksForCoversOnlyWhereItComesToRest)
{
    // The test depends on the view's default delay; at zero, the fling would ask at every step.
    ASSERT_GT(view.requestDelay().count(), 0);
    // SetUp has already loaded covers, so only the growth from here on is judged.
    const qint64 loadsBefore = loads();
    fling();
    EXPECT_EQ(view.coverRequests().pending(), 0) << "nothing is asked for while flinging";

    ASSERT_TRUE(QTest::qWaitFor([&] { return loads() > loadsBefore; }, 5000))
        << "once at rest the covers on screen are asked for";
    expectOnlyVisibleRowsPending();
    ASSERT_TRUE(QTest::qWaitFor([this] { return view.coverRequests().pending() == 0; }, 10000));
    // The most cells of 100 by 120 that can show, with room for partly visible ones: a 600 by 400
    // viewport gives 7 columns and 5 rows, so at most 35 loads.
    const int columns = view.viewport()->width() / 100 + 1;
    const int rows = view.viewport()->height() / 120 + 2;
    EXPECT_LE(loads() - loadsBefore, columns * rows);
    view.viewport()->repaint();
    const QRect cell = view.visualRect(model.index(model.rowCount() - 1, 0));
    const QRect cover = coverRect(*view.thumbDelegate(), {400, 600}).translated(cell.topLeft());
    EXPECT_TRUE(isCoverRed(view.viewport()->grab().toImage().pixel(cover.center())));
}

TEST_F(ThumbFixture, ARowShowingAnotherFileDropsItsOldRequest)
{
    addRow(writeRedCover(QStringLiteral("a.png")));
    ThumbDelegate delegate(requests);
    paintRow(delegate, 0);
    // No events are processed between the paints, so the request for a.png is still waiting when
    // the row turns to b.png. One is dropped and one takes its place, leaving a single pending
    // request.
    model.item(0)->setData(writeRedCover(QStringLiteral("b.png")), CoverPathRole);
    paintRow(delegate, 0);
    EXPECT_EQ(cache->stats().dropped, 1);
    EXPECT_EQ(requests.pending(), 1);
    paintRow(delegate, 0);
    EXPECT_EQ(cache->stats().dropped, 1) << "the same file is asked for once";
}

// Saves what a user sees: run with CV_SCREENSHOT_DIR set.
TEST_F(ThumbFixture, Screenshot)
{
    const QString folder = qEnvironmentVariable("CV_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "CV_SCREENSHOT_DIR not set";
    for (int row = 0; row < 60; ++row) {
        const QString path = covers.filePath(QStringLiteral("%1.jpg").arg(row));
        // Rows 3, 10, 17 and so on get a landscape cover, and row 9 below has no path, so wide
        // covers and a placeholder appear among the upright ones.
        const QSize size = row % 7 == 3 ? QSize(600, 400) : QSize(400, 600);
        ASSERT_TRUE(test::writeCover(path, size, QColor::fromHsv((row * 37) % 360, 200, 220),
                                     QString::number(row + 1)));
        addRow(row == 9 ? QString() : path);
    }
    // Each pair gets a fresh view but shares the cache. The pair also names the file, for example
    // thumbnails-2.2-1.png.
    for (const auto& [scale, board] : {std::pair{1.0, 0}, std::pair{2.2, 1}, std::pair{0.6, 3}}) {
        ThumbnailView view;
        view.setCoverCache(cache.get());
        view.setModel(&model);
        view.setBackgroundImage(ShelfBoards::board(board));
        view.setThumbnailScale(scale);
        view.resize(900, 520);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.selectRows({2, 3}, false);
        ASSERT_TRUE(QTest::qWaitFor(
            [&view] {
                view.viewport()->repaint();
                return view.coverRequests().pending() == 0;
            },
            10000));
        view.viewport()->repaint();
        ASSERT_TRUE(view.grab().save(
            QDir(folder).filePath(QStringLiteral("thumbnails-%1-%2.png").arg(scale).arg(board))));
    }
}

} // namespace
} // namespace cv
