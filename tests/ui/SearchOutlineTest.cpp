/*
 * Drives the outline view and its two cell delegates with mouse, menu and paint events, then
 * checks signals, flags, widget geometry or pixels. Fixture tests call build() before anything
 * else, since it fills the model, installs the delegates and forces the first paint; clicks then
 * go to the viewport at places computed from the cells. Painting tests skip the view and draw one
 * cell on a white image, where a pixel that is no longer white counts as drawn.
 */
#include "ui/BadgeDelegate.h"
#include "ui/CBOutlineView.h"
#include "ui/ProgressSpinner.h"
#include "ui/RetryDelegate.h"
#include "ui/SearchOutlineRoles.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace cv
{
namespace
{

constexpr int kStatusColumn = 1;

// One row of test data. An empty optional leaves its role unset in the model, which is not the
// same as storing 0: a badge of 0 is still a badge.
struct Row {
    QString title;
    std::optional<RetryState> state; // none: the row has no result
    std::optional<int> badge;
};

// An outline as a search window sets it up: titles with badges, then the status column.
class OutlineFixture : public ::testing::Test
{
protected:
    // Has to run first in a test, because `outline` is null until then. A window that is never
    // exposed ends build() through the ASSERT, before the repaint.
    void build(const QList<Row>& rows)
    {
        // clear() drops the columns too, so the count is set again before rows go in.
        model.clear();
        model.setColumnCount(2);
        for (const Row& row : rows) {
            auto* title = new QStandardItem(row.title);
            if (row.badge)
                title->setData(*row.badge, BadgeRole);
            auto* status = new QStandardItem(QStringLiteral("status"));
            if (row.state)
                status->setData(static_cast<int>(*row.state), RetryStateRole);
            model.appendRow({title, status});
        }
        outline = std::make_unique<CBOutlineView>();
        outline->setModel(&model);
        outline->setItemDelegateForColumn(0, new BadgeDelegate(outline.get()));
        outline->setItemDelegateForColumn(kStatusColumn,
                                          new RetryDelegate(outline.get(), outline.get()));
        outline->resize(420, 200);
        outline->setColumnWidth(0, 260);
        outline->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(outline.get()));
        // repaint() paints at once instead of queueing an update, so a running row has placed the
        // spinner by the time build() returns.
        outline->viewport()->repaint();
    }

    QRect statusCell(int row) const { return outline->visualRect(model.index(row, kStatusColumn)); }

    void clickAt(const QPoint& point)
    {
        QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, point);
    }

    // Declared before the outline so that it is destroyed after the view that reads it.
    QStandardItemModel model;
    std::unique_ptr<CBOutlineView> outline;
};

TEST_F(OutlineFixture, aSecondRetryClickWhileSearchingStartsNothing)
{
    build({{"Batman", RetryState::Idle, {}}, {"Robin", RetryState::Idle, {}}});
    QSignalSpy retries(outline.get(), &CBOutlineView::retryRequested);

    clickAt(RetryDelegate::iconRect(statusCell(0)).center());
    ASSERT_EQ(retries.size(), 1);
    EXPECT_EQ(retries.at(0).at(0).value<QModelIndex>().row(), 0);
    EXPECT_TRUE(outline->isSearching());

    // The flag set by the first click blocks both the row being retried and another idle row, so
    // the count stays at 1.
    clickAt(RetryDelegate::iconRect(statusCell(0)).center());
    clickAt(RetryDelegate::iconRect(statusCell(1)).center());
    EXPECT_EQ(retries.size(), 1);

    // The search window clears the flag when its search ends; the next click retries again.
    outline->setIsSearching(false);
    clickAt(RetryDelegate::iconRect(statusCell(1)).center());
    ASSERT_EQ(retries.size(), 2);
    EXPECT_EQ(retries.at(1).at(0).value<QModelIndex>().row(), 1);
}

TEST_F(OutlineFixture, onlyClicksInsideTheIconSquareRetry)
{
    build({{"Batman", RetryState::Idle, {}}, {"Robin", RetryState::Idle, {}}});
    const QRect cell = statusCell(1);
    const QPoint origin(cell.x(), cell.y() + 1); // the square's top left

    // Offsets count from the square's top left. (13, 13) is the last hit and 14 in either
    // direction the first miss, which makes the square 14 by 14 pixels.
    struct Case {
        QPoint offset;
        bool retries;
    };
    const Case cases[] = {
        {{0, 0}, true},    {{13, 13}, true},
        {{7, 7}, true},    {{14, 5}, false}, // just right of the square
        {{20, 5}, false},                    // on the text
        {{5, -1}, false},                    // the cell's first line, above the square
        {{5, 14}, false},                    // just below
        {{120, 8}, false},                   // far along the cell
    };
    for (const Case& c : cases) {
        // A hit leaves the outline searching, and that would swallow the click of the next case.
        outline->setIsSearching(false);
        QSignalSpy retries(outline.get(), &CBOutlineView::retryRequested);
        clickAt(origin + c.offset);
        EXPECT_EQ(retries.size(), c.retries ? 1 : 0)
            << "offset " << c.offset.x() << "," << c.offset.y();
    }
}

TEST_F(OutlineFixture, aRowWithoutResultNeverRetries)
{
    build({{"Header", std::nullopt, {}}});
    QSignalSpy retries(outline.get(), &CBOutlineView::retryRequested);
    clickAt(RetryDelegate::iconRect(statusCell(0)).center());
    EXPECT_EQ(retries.size(), 0);
    EXPECT_FALSE(outline->isSearching());
}

TEST_F(OutlineFixture, loadingRowsBorrowTheOneSpinner)
{
    build({{"Batman", RetryState::Idle, {}}, {"Robin", RetryState::Running, {}}});
    // build() has already painted the running row, so the spinner exists and stands in row 1's
    // icon square.
    const ProgressSpinner* spinner = outline->progressIndicator();
    ASSERT_NE(spinner, nullptr);
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_EQ(spinner->geometry(), RetryDelegate::iconRect(statusCell(1)));

    // A row drawn later moves the same indicator to its own place.
    model.item(0, kStatusColumn)->setData(static_cast<int>(RetryState::Running), RetryStateRole);
    model.item(1, kStatusColumn)->setData(static_cast<int>(RetryState::Idle), RetryStateRole);
    // setData() alone leaves painting to a later event; the forced repaint makes row 0 claim the
    // spinner before its geometry is read.
    outline->viewport()->repaint();
    EXPECT_EQ(outline->progressIndicator(), spinner);
    EXPECT_EQ(outline->viewport()->findChildren<ProgressSpinner*>().size(), 1);
    EXPECT_EQ(spinner->geometry(), RetryDelegate::iconRect(statusCell(0)));

    outline->hideProgressIndicator();
    EXPECT_FALSE(spinner->isVisible());
    EXPECT_FALSE(spinner->isAnimating());
}

// Paints one status cell alone into an image, as a view other than our outline would.
QImage paintStatusCell(RetryState state, QStyle::State extra = {})
{
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), static_cast<int>(state), RetryStateRole);
    RetryDelegate delegate(nullptr);
    QImage image(120, 18, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.state = QStyle::State_Enabled | extra;
    option.palette = QApplication::palette();
    delegate.paint(&painter, option, model.index(0, 0));
    return image;
}

// Counts the pixels in `rect` that differ from `background`. QRect's bottom() and right() are the
// last row and column inside it, hence `<=`; the rectangle has to lie within the image.
int inkIn(const QImage& image, const QRect& rect, QRgb background)
{
    int ink = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            ink += image.pixel(x, y) != background ? 1 : 0;
    }
    return ink;
}

TEST(RetryDelegateTest, drawsTheIconExceptWhileTheRowRuns)
{
    const QRect icon = RetryDelegate::iconRect(QRect(0, 0, 120, 18));
    const QRgb white = qRgb(255, 255, 255);
    EXPECT_GT(inkIn(paintStatusCell(RetryState::Idle), icon, white), 10);
    EXPECT_EQ(inkIn(paintStatusCell(RetryState::Running), icon, white), 0);
}

TEST(BadgeDelegateTest, laysOutTheBadgeAtTheRightEnd)
{
    // The cell spans x 10 to 210. The badge starts at 188 and is 17 wide, ten more than the
    // number, so it ends at 205, five short of the cell's end. Its top is 40 + (20 - 13) / 2 = 43
    // in whole pixels, and the text keeps the 178 pixels left of the badge.
    const BadgeDelegate::Layout l = BadgeDelegate::layout(QRect(10, 40, 200, 20), QSize(7, 13));
    EXPECT_EQ(l.badge, QRect(188, 43, 17, 13));
    EXPECT_EQ(l.text, QRect(10, 40, 178, 20));
    EXPECT_EQ(l.number, QPoint(194, 43));
    EXPECT_DOUBLE_EQ(l.radius, 9.0);
}

TEST(BadgeDelegateTest, coloursFollowHighlightAndActiveWindow)
{
    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(10, 20, 30));
    struct Case {
        bool highlighted;
        bool active;
        QColor fill;
        QColor number;
    };
    // Highlighting swaps the roles: the fill turns white and the number takes the colour. The
    // active window decides the fill on a plain row and the number on a highlighted one.
    const Case cases[] = {
        {false, true, QColor(152, 168, 202), Qt::white},
        {false, false, QColor(180, 180, 180), Qt::white},
        {true, true, Qt::white, QColor(10, 20, 30)},
        {true, false, Qt::white, QColor(153, 169, 203)},
    };
    for (const Case& c : cases) {
        const BadgeDelegate::Colours colours =
            BadgeDelegate::colours(c.highlighted, c.active, palette);
        EXPECT_EQ(colours.fill, c.fill) << c.highlighted << c.active;
        EXPECT_EQ(colours.number, c.number) << c.highlighted << c.active;
    }
}

QImage paintTitleCell(const QVariant& badge)
{
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), QStringLiteral("Amazing Tales"));
    model.setData(model.index(0, 0), badge, BadgeRole);
    BadgeDelegate delegate;
    QImage image(200, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    // Active but not selected, which gives the (152, 168, 202) fill that the caller looks for.
    option.state = QStyle::State_Enabled | QStyle::State_Active;
    option.palette = QApplication::palette();
    delegate.paint(&painter, option, model.index(0, 0));
    return image;
}

TEST(BadgeDelegateTest, drawsZeroAndNegativeCounts)
{
    const QFontMetrics metrics(BadgeDelegate::badgeFont());
    const QColor fill(152, 168, 202);
    // 0 must still count as a badge, -3 must keep its sign and 1234 needs a wider badge than one
    // digit.
    for (const int value : {0, -3, 1234}) {
        const QImage image = paintTitleCell(value);
        const QString text = BadgeDelegate::badgeText(value);
        // Repeats the layout with the delegate's own font, so the sampled points follow the badge
        // as it grows with the number.
        const BadgeDelegate::Layout l = BadgeDelegate::layout(
            image.rect(), QSize(metrics.horizontalAdvance(text), metrics.height()));
        // Three pixels in from the left lies before the number, which starts six pixels in, and
        // half way down keeps clear of the rounded corners.
        const QPoint insideFill(l.badge.left() + 3, l.badge.center().y());
        EXPECT_EQ(image.pixelColor(insideFill), fill) << value;
        // The number is drawn in white (antialiased: near white) inside the badge.
        int whiteInBadge = 0;
        for (int x = l.badge.left() + 2; x < l.badge.right() - 2; ++x) {
            for (int y = l.badge.top() + 1; y < l.badge.bottom(); ++y)
                whiteInBadge += image.pixelColor(x, y).lightness() > 235 ? 1 : 0;
        }
        EXPECT_GT(whiteInBadge, 3) << value;
    }
    EXPECT_EQ(BadgeDelegate::badgeText(-3), QStringLiteral("-3"));

    // Without a count the cell is plain text and nothing is filled at its right end.
    const QImage plain = paintTitleCell(QVariant());
    EXPECT_EQ(inkIn(plain, QRect(170, 2, 28, 16), qRgb(255, 255, 255)), 0);
}

// Opens the outline's context menu as a right click at its first row would.
void openContextMenu(CBOutlineView& outline)
{
    const QPoint at = outline.visualRect(outline.model()->index(0, 0)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, outline.viewport()->mapToGlobal(at));
    // sendEvent() returns once the event has been handled, so the caller can look at the open menu
    // right away and hides it itself.
    QApplication::sendEvent(outline.viewport(), &event);
}

TEST_F(OutlineFixture, favoritesItemsShowOnlyWhenTheMenuIsEnabled)
{
    build({{"Batman", RetryState::Idle, 3}});
    // The title comes from the view's own constant. The second menu below has another title, and
    // its action stays visible although the menu is disabled.
    QMenu favorites(QString::fromLatin1(CBOutlineView::kFavoritesMenuTitle));
    QAction* add = favorites.addAction(QStringLiteral("Add to Favorites"));
    QAction* remove = favorites.addAction(QStringLiteral("Remove from Favorites"));
    outline->setContextMenu(&favorites);

    outline->setMenuEnabled(false);
    openContextMenu(*outline);
    EXPECT_TRUE(favorites.isVisible());
    EXPECT_FALSE(add->isVisible());
    EXPECT_FALSE(remove->isVisible());
    favorites.hide();

    outline->setMenuEnabled(true);
    openContextMenu(*outline);
    EXPECT_TRUE(add->isVisible());
    EXPECT_TRUE(remove->isVisible());
    favorites.hide();

    // Any other menu is shown as it is.
    QMenu other(QStringLiteral("Columns"));
    QAction* column = other.addAction(QStringLiteral("Year"));
    outline->setContextMenu(&other);
    outline->setMenuEnabled(false);
    openContextMenu(*outline);
    EXPECT_TRUE(column->isVisible());
    other.hide();
}

} // namespace
} // namespace cv
