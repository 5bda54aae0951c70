/*
 * Checks how the list's cell delegates lay out, paint and react to clicks, mostly by painting a
 * cell into an image and looking at its pixels. The helpers supply icons in plain colours and find
 * the dark text among them, so positions can be checked without knowing the exact shape of the
 * letters. The focus and rating tests need a shown view, because their results depend on its
 * focus, current row and mouse events. The text cache and the icon lookup are tested for what they
 * remember between calls.
 */
#include "mainwindow/ItemListRoles.h"
#include "mainwindow/RatingClickGate.h"
#include "mainwindow/widgets/ElidedTextCache.h"
#include "mainwindow/widgets/MainCellDelegate.h"
#include "mainwindow/widgets/PaddedTextDelegate.h"
#include "mainwindow/widgets/RatingDelegate.h"
#include "mainwindow/widgets/list/ListIcons.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace cv::mainwindow;

namespace
{

// A single flat colour lets a test recognise an icon by one pixel.
QIcon solidIcon(Qt::GlobalColor colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// Icons by name: "item" red, "status" green, the placeholder fully transparent.
QIcon lookup(const QString& name)
{
    if (name == QLatin1String("item"))
        return solidIcon(Qt::red);
    if (name == QLatin1String("status"))
        return solidIcon(Qt::green);
    if (name == QLatin1String(kPlaceholderIconName))
        return solidIcon(Qt::transparent);
    return {};
}

// Text counts as dark and nearly grey: the brightest channel is below 160 and the channels differ
// by less than 40. A smoothed letter edge of (100, 100, 100) passes, while pure red or green fails
// because its brightest channel is 255, as does the white background.
bool isTextPixel(QRgb pixel)
{
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    return std::max({r, g, b}) < 160 && std::max({r, g, b}) - std::min({r, g, b}) < 40;
}

// The leftmost column holding text-coloured pixels, -1 for none.
int leftmostTextColumn(const QImage& image)
{
    // Goes column by column, so the first hit is already the leftmost one.
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (isTextPixel(image.pixel(x, y)))
                return x;
    return -1;
}

// Paints one cell of `size` at the left of an image `extra` points wider.
QImage paintCell(const QStyledItemDelegate& delegate, const QModelIndex& index, QSize size,
                 int extra = 0)
{
    // The image may be wider than the cell, while option.rect covers the cell alone. Paint that
    // runs over the cell's right edge therefore lands in the image and can be found.
    QImage image(size + QSize(extra, 0), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(QPoint(0, 0), size);
    option.state = QStyle::State_Enabled;
    option.palette.setColor(QPalette::Text, Qt::black);
    option.font = QFont();
    delegate.paint(&painter, option, index);
    // The painter must be finished with the image before it is handed out.
    painter.end();
    return image;
}

} // namespace

TEST(MainCellDelegate, TextStartsAfterTheReservedIconPlaces)
{
    // The text starts at 10, plus 19 for an item icon and 19 for the status place unless the
    // placeholder is used. Both icons give 10 + 19 + 19 = 48; an item icon with the placeholder
    // gives 10 + 19 = 29.
    const struct {
        bool itemIcon;
        bool statusIcon;
        bool placeholder;
        int textLeft;
    } cases[] = {
        {false, false, false, 29}, // the status place stays reserved
        {false, true, false, 29},  {true, true, false, 48},
        {true, false, false, 48},  {false, true, true, 10}, // the placeholder reserves nothing
        {true, true, true, 29},
    };
    // The cell does not start at 0, so a layout that left out the cell's own position would fail.
    const QRect cell(100, 40, 300, 19);
    for (const auto& c : cases) {
        const auto layout = MainCellDelegate::layout(cell, c.itemIcon, c.statusIcon, c.placeholder);
        EXPECT_EQ(layout.text.left() - cell.left(), c.textLeft)
            << c.itemIcon << c.statusIcon << c.placeholder;
        EXPECT_EQ(layout.text.right(), cell.right()); // never into the next column
        EXPECT_EQ(layout.itemIcon.isEmpty(), !c.itemIcon);
        // A reserved place is not an icon: without a status icon the text still moves to 29, but
        // the icon's rectangle is empty.
        EXPECT_EQ(layout.statusIcon.isEmpty(), !c.statusIcon);
    }
    // The status icon moves with the item icon: it starts at 26 behind one and at 6 without it.
    EXPECT_EQ(MainCellDelegate::layout(cell, true, true, false).statusIcon.left(),
              cell.left() + 26);
    EXPECT_EQ(MainCellDelegate::layout(cell, false, true, false).statusIcon.left(),
              cell.left() + 6);
}

TEST(MainCellDelegate, PaintsTextAt29Or48AndEmptyTextNotAtAll)
{
    // Row 0 has text alone, row 1 text and both icons, row 2 an item icon with empty text.
    QStandardItemModel model(3, 1);
    model.setData(model.index(0, 0), QStringLiteral("Hulk"));
    model.setData(model.index(1, 0), QStringLiteral("Hulk"));
    model.setData(model.index(1, 0), QStringLiteral("item"), Qt::DecorationRole);
    model.setData(model.index(1, 0), QStringLiteral("status"), StatusIconRole);
    model.setData(model.index(2, 0), QString());
    model.setData(model.index(2, 0), QStringLiteral("item"), Qt::DecorationRole);
    const MainCellDelegate delegate(lookup);

    const int first = leftmostTextColumn(paintCell(delegate, model.index(0, 0), {200, 20}));
    EXPECT_GE(first, 29);
    EXPECT_LE(first, 29 + 3); // the glyph's own side bearing
    const QImage both = paintCell(delegate, model.index(1, 0), {200, 20});
    const int second = leftmostTextColumn(both);
    EXPECT_GE(second, 48);
    EXPECT_LE(second, 48 + 3);
    // Samples the middle of each 16-point icon: the item icon starts at 5 and the status icon at
    // 26, and 10 is half the cell's height.
    EXPECT_EQ(both.pixel(5 + 8, 10), QColor(Qt::red).rgb());
    EXPECT_EQ(both.pixel(26 + 8, 10), QColor(Qt::green).rgb());
    // Icons but no text.
    const QImage iconsOnly = paintCell(delegate, model.index(2, 0), {200, 20});
    EXPECT_EQ(leftmostTextColumn(iconsOnly), -1);
    EXPECT_EQ(iconsOnly.pixel(5 + 8, 10), QColor(Qt::red).rgb());
}

TEST(MainCellDelegate, SelectedTextIsWhiteOnlyWhileTheListHasFocus)
{
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), QStringLiteral("MMMMMMMM"));
    QTableView view;
    view.setModel(&model);
    MainCellDelegate delegate(lookup);
    view.setItemDelegate(&delegate);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.activateWindow();
    view.setFocus();
    // Focus depends on the platform and its window manager, so a run that cannot get it is skipped
    // and does not fail.
    if (!QTest::qWaitFor([&] { return view.hasFocus(); }))
        GTEST_SKIP() << "the platform gives no focus";

    QStyleOptionViewItem option;
    // The option is filled once, while the view has focus, and is not refreshed after
    // clearFocus(). The second paint can therefore differ just because the delegate looks at the
    // view in option.widget.
    option.initFrom(&view);
    option.widget = &view;
    option.rect = QRect(0, 0, 200, 20);
    option.state |= QStyle::State_Selected | QStyle::State_Enabled;
    option.palette.setColor(QPalette::Text, Qt::black);
    const auto hasWhiteText = [&] {
        QImage image(200, 20, QImage::Format_ARGB32);
        image.fill(Qt::black); // no panel colour can be pure white here
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(image.rect(), Qt::black);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        delegate.paint(&painter, option, model.index(0, 0));
        painter.end();
        // Starts at 29, where the text begins in a cell without an item icon.
        for (int x = 29; x < 200; ++x)
            for (int y = 0; y < 20; ++y)
                if (image.pixel(x, y) == QColor(Qt::white).rgb())
                    return true;
        return false;
    };
    EXPECT_TRUE(hasWhiteText());
    view.clearFocus();
    ASSERT_FALSE(view.hasFocus());
    EXPECT_FALSE(hasWhiteText());
}

TEST(ElidedTextCache, CutsAtTheTailAndRemembersPerWidthAndFont)
{
    ElidedTextCache cache;
    const QFont font;
    const QString text = QStringLiteral("The Amazing Spider-Man Annual");
    // 60 points are too few for this title, so the result must end in the ellipsis character
    // U+2026.
    const QString cut = cache.elided(text, 60, font);
    EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << cut.toStdString();
    EXPECT_EQ(cache.elided(text, 60, font), cut);
    EXPECT_EQ(cache.elided(text, 2000, font), text);
    // Two entries, one for width 60 and one for width 2000; asking for 60 a second time added
    // none.
    EXPECT_EQ(cache.size(), 2);
    QFont bigger = font;
    bigger.setPointSize(font.pointSize() + 10);
    // The result does not matter here. The call is made for its effect on the cache, which drops
    // both old entries and keeps the new one.
    cache.elided(text, 60, bigger);
    EXPECT_EQ(cache.size(), 1); // a new font starts afresh
}

TEST(PaddedTextDelegate, TwelveExtraPointsAndTailTruncation)
{
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), QStringLiteral("Amazing Fantasy"));
    const PaddedTextDelegate padded;
    const QStyledItemDelegate plain;
    QStyleOptionViewItem option;
    option.font = QFont();
    // Measured against Qt's plain delegate, so the expected width does not depend on the font of
    // the machine.
    EXPECT_EQ(padded.sizeHint(option, model.index(0, 0)).width(),
              plain.sizeHint(option, model.index(0, 0)).width() + 12);

    // Narrow: the text is cut, and the cut text stays inside the cell.
    const QImage narrow = paintCell(padded, model.index(0, 0), {40, 20}, 200);
    // Makes sure that text was painted at all; otherwise the next check would also pass on an
    // empty image.
    EXPECT_NE(leftmostTextColumn(narrow), -1);
    // Cuts out the 200 columns to the right of the 40-point cell. Text found there would have run
    // into the next column.
    EXPECT_EQ(leftmostTextColumn(narrow.copy(40, 0, 200, 20)), -1);
}

TEST(RatingDelegate, ClickPositionsGiveRatings)
{
    const QRect cell(50, 0, RatingDelegate::kColumnWidth, 19);
    // Measured from the cell's left edge at 50, offsets 0 and 3 give no rating, 4 and 12 give 1,
    // and 13 gives 2. A position past the column, such as offset 200, stays at the highest rating,
    // 10.
    const struct {
        int x;
        int rating;
    } cases[] = {{50, 0}, {53, 0}, {54, 1}, {62, 1}, {63, 2}, {50 + 129, 10}, {50 + 200, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(RatingDelegate::ratingAt(cell, c.x), c.rating) << c.x;
    EXPECT_EQ(RatingDelegate::kColumnWidth, 130);
}

TEST(RatingDelegate, FirstClickOnARowKeepsItsRatingTheSecondSetsIt)
{
    QStandardItemModel model(3, 2);
    // Every row starts with rating 3, a value that no click below asks for, so an unchanged rating
    // is easy to tell from a set one.
    for (int row = 0; row < 3; ++row) {
        model.setData(model.index(row, 0), QStringLiteral("Issue %1").arg(row));
        model.setData(model.index(row, 1), 3);
    }
    QTableView view;
    view.setModel(&model);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    // Keeps the view from opening an editor on a click, so a rating can change through the
    // delegate alone.
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.setColumnWidth(1, RatingDelegate::kColumnWidth);
    RatingDelegate delegate;
    RatingClickGate gate;
    view.setItemDelegateForColumn(1, &delegate);
    delegate.useGate(view, gate);
    view.resize(400, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    const auto clickStar = [&](int row, int star) {
        // visualRect() is given in the viewport's coordinates, which is why the click is sent to
        // the viewport and not to the view.
        const QRect cell = view.visualRect(model.index(row, 1));
        // Aims 6 points into the wanted star: for star 7, six star widths and 6 points from the
        // cell's left edge.
        const QPoint at(cell.left() + (star - 1) * RatingDelegate::kStarWidth + 6,
                        cell.center().y());
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
    };
    const auto rating = [&](int row) { return model.data(model.index(row, 1)).toInt(); };

    clickStar(1, 7);
    EXPECT_EQ(view.currentIndex().row(), 1);
    EXPECT_EQ(rating(1), 3); // the click selected the row
    clickStar(1, 7);
    EXPECT_EQ(rating(1), 7);
    clickStar(1, 2);
    EXPECT_EQ(rating(1), 2); // the row stays selected: every further click counts
    // Moving to another row starts over: this click selects row 2 and changes neither its rating
    // nor that of row 1.
    clickStar(2, 9);
    EXPECT_EQ(rating(2), 3);
    EXPECT_EQ(rating(1), 2);
    clickStar(2, 9);
    EXPECT_EQ(rating(2), 9);

    // Folder rows are disabled: never a rating.
    model.itemFromIndex(model.index(0, 1))->setEnabled(false);
    // Clicks twice, because on an enabled row the first click would only select and the second
    // would set the rating.
    clickStar(0, 5);
    clickStar(0, 5);
    EXPECT_EQ(rating(0), 3);
}

// Every painted cell asks for its icons, 100,000 rows when all are selected and the layout
// changes: a name is turned into its picture once, later cells get the same icon back.
TEST(ListIcons, EachNameIsMadeOnceThenAnsweredFromMemory)
{
    const IconLookup icons = listIconLookup();
    for (const char* name : {"folder", "record", "icon_home.png", "icon_status_2.png"}) {
        const QIcon first = icons(QLatin1String(name));
        EXPECT_FALSE(first.isNull()) << name;
        // Copies of one QIcon share their cache key, while an icon built anew gets another. Equal
        // keys thus show that the second call returned the remembered icon.
        EXPECT_EQ(icons(QLatin1String(name)).cacheKey(), first.cacheKey()) << name;
    }
    // A name without a picture gives a null icon, so a caller can tell that there is nothing to
    // paint.
    EXPECT_TRUE(icons(QStringLiteral("icon_status_9.png")).isNull());
}
