/*
 * Shows a ShelfView over eight rows of a standard item model and judges it by grabbed pixels and
 * by the signals it sends. The fixture writes real cover files, fills the model roles and hands
 * the view a cache on a temporary folder. Pixel tests must let the view settle first, then take
 * sample points from CardDelegate::layout, whose coordinates are relative to one card. The layout
 * rules themselves are checked without a view.
 */
#include "CoverFiles.h"

#include "mainwindow/ItemListRoles.h"
#include "mainwindow/covers/CoverCache.h"
#include "mainwindow/widgets/covers/CardDelegate.h"
#include "mainwindow/widgets/covers/ShelfView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QPainter>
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

using namespace mainwindow;

// Only "owned" gives a coloured icon. Other names give a transparent one, so a green pixel on a
// card can only stand for that status.
QIcon statusIcon(const QString& name)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(name == QLatin1String("owned") ? Qt::green : Qt::transparent);
    return QIcon(pixmap);
}

class ShelfFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        cache = std::make_unique<CoverCache>(thumbnails.path());
        logo = QPixmap(60, 22);
        logo.fill(Qt::blue);
        // The rows differ on purpose: even rows carry a logo and row 0 alone has a status, so row
        // 1 serves as the card with neither.
        for (int row = 0; row < 8; ++row) {
            const QString path = covers.filePath(QStringLiteral("%1.jpg").arg(row));
            ASSERT_TRUE(test::writeCover(path, {400, 600}, QColor(220, 30, 30)));
            auto* item = new QStandardItem(QStringLiteral("Row %1").arg(row));
            item->setData(path, CoverPathRole);
            item->setData(QStringLiteral("Starfall Saga"), CardTitleRole);
            item->setData(QString::number(row + 1), CardIssueRole);
            item->setData(QStringLiteral("1994"), CardYearRole);
            if (row % 2 == 0)
                item->setData(logo, PublisherLogoRole);
            if (row == 0)
                item->setData(QStringLiteral("owned"), StatusIconRole);
            model.appendRow(item);
        }
        view.setCoverCache(cache.get());
        view.setModel(&model);
        view.resize(800, 400);
    }

    // Each poll paints before it reads the pending count, so a view that has not been painted yet
    // is not taken for a settled one. The last repaint draws the covers that have arrived by then.
    void showAndSettle()
    {
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                view.viewport()->repaint();
                return view.coverRequests().pending() == 0;
            },
            10000));
        view.viewport()->repaint();
    }

    // Cuts the card out of a grab of the whole viewport, so pixel (0, 0) of the result is the
    // card's corner and layout points can be used as they are. The row must be on screen.
    QImage card(int row) const
    {
        const QRect rect = view.visualRect(model.index(row, 0));
        return view.viewport()->grab().toImage().copy(rect);
    }

    QTemporaryDir covers;
    QTemporaryDir thumbnails;
    QPixmap logo;
    std::unique_ptr<CoverCache> cache;
    QStandardItemModel model;
    // Declared last, so it is destroyed first, while the model and the cache it was given still
    // exist.
    ShelfView view{statusIcon};
};

TEST(CardLayout, YearFollowsThePublisherLogoOrStandsAt70)
{
    EXPECT_DOUBLE_EQ(CardDelegate::layout({}).year.x(), 70.0);
    EXPECT_TRUE(CardDelegate::layout({}).publisherLogo.isEmpty());
    const CardDelegate::Layout withLogo = CardDelegate::layout({60, 22});
    EXPECT_DOUBLE_EQ(withLogo.publisherLogo.x(), 70.0);
    // The year starts 3 after the logo's right edge: 70 + 60 + 3 = 133.
    EXPECT_DOUBLE_EQ(withLogo.year.x(), 70.0 + 60 + 3);
    // A huge logo is kept short of the card's edge so that the year still shows.
    const CardDelegate::Layout wide = CardDelegate::layout({5000, 22});
    EXPECT_LT(wide.year.x(), CardDelegate::kCardSize.width() - 40);
}

TEST_F(ShelfFixture, CardsShowCoverLogoStatusAndSelection)
{
    showAndSettle();
    EXPECT_EQ(view.visualRect(model.index(0, 0)).size(), CardDelegate::kCardSize);

    const CardDelegate::Layout parts = CardDelegate::layout({60, 22});
    const QImage first = card(0);
    const QPoint coverPoint = parts.cover.center().toPoint() + QPoint(0, 10);
    const QRgb cover = first.pixel(coverPoint);
    EXPECT_GT(qRed(cover), 180);
    EXPECT_LT(qGreen(cover), 80);
    EXPECT_EQ(first.pixel(parts.publisherLogo.center().toPoint()), qRgb(0, 0, 255));
    EXPECT_EQ(first.pixel(parts.statusIcon.center().toPoint()), qRgb(0, 255, 0));
    const QPoint empty(int(parts.title.left()) + 120, 62); // between the issue and the year
    EXPECT_EQ(first.pixel(empty), qRgb(230, 230, 230));
    EXPECT_NE(card(1).pixel(parts.statusIcon.center().toPoint()), qRgb(0, 255, 0));

    // The same background point is sampled before and after selecting, so the grey going from 230
    // to 179 comes from the selection alone.
    view.selectRows({0}, false);
    view.viewport()->repaint();
    EXPECT_EQ(card(0).pixel(empty), qRgb(179, 179, 179)) << "a selected card is darker";
}

TEST_F(ShelfFixture, ClicksSelectEditAndAskForTheMenu)
{
    showAndSettle();
    QSignalSpy edits(&view, &ShelfView::editRequested);
    QSignalSpy menus(&view, &ShelfView::menuRequested);
    QSignalSpy selections(&view, &ShelfView::rowsSelected);

    const QPoint third = view.visualRect(model.index(2, 0)).center();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, third);
    EXPECT_EQ(view.selectedRows(), QList<int>{2});
    // The number of signals is left open and only the last one is compared, because it carries the
    // selection that the click ended with.
    ASSERT_GE(selections.count(), 1);
    EXPECT_EQ(selections.last().at(0).value<QList<int>>(), QList<int>{2});

    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, third);
    EXPECT_EQ(edits.count(), 1);

    // A right click, as the window system delivers it: the press, then the context-menu event.
    const QPoint sixth = view.visualRect(model.index(5, 0)).center();
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, sixth);
    EXPECT_EQ(view.selectedRows(), QList<int>{5});
    EXPECT_EQ(menus.count(), 0) << "the press alone opens no menu";
    QContextMenuEvent menu(QContextMenuEvent::Mouse, sixth, view.viewport()->mapToGlobal(sixth));
    QApplication::sendEvent(view.viewport(), &menu);
    EXPECT_EQ(menus.count(), 1);

    // Counted just before the call, since the clicks above have already sent selection signals.
    const int before = selections.count();
    view.selectRows({1, 3}, false);
    EXPECT_EQ(selections.count(), before) << "selections made by the sync are not echoed";
}

// Saves what a user sees: run with CV_SCREENSHOT_DIR set.
TEST_F(ShelfFixture, Screenshot)
{
    const QString folder = qEnvironmentVariable("CV_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "CV_SCREENSHOT_DIR not set";
    // Rows 3 and 5 are changed before the view is shown, so the picture also holds a card without
    // a cover path and one with an overlong title.
    model.item(3)->setData(QString(), CoverPathRole);
    model.item(5)->setData(QStringLiteral("A title long enough to need eliding on a card"),
                           CardTitleRole);
    view.selectRows({1}, false);
    showAndSettle();
    ASSERT_TRUE(view.grab().save(QDir(folder).filePath(QStringLiteral("shelf.png"))));
}

} // namespace
} // namespace cv
