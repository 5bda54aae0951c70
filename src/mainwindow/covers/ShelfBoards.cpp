/*
 * Paints the shelf boards and the card shelf's backdrop into images. A board is built from top to
 * bottom out of wall, shadow, top face and front edge, with its colours taken from one table that
 * also supplies the names. The grain and the weave are laid out so that copies placed side by side
 * join without a seam.
 */
#include "mainwindow/covers/ShelfBoards.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace cv::ShelfBoards
{

namespace
{

struct Style {
    const char* name;
    QColor wallTop;
    QColor wallBottom;
    QColor plankTop;
    QColor plankFront;
    int grain; // alpha of the grain lines; 0 for none
};

// The position in this table is the index that is stored and passed to board(), and names() lists
// the same order. A new style belongs at the end, or stored choices would point to another board.
const Style kStyles[] = {
    {"Light Wood", {232, 212, 182}, {214, 186, 148}, {204, 168, 122}, {160, 118, 74}, 22},
    {"Dark Wood", {120, 84, 56}, {96, 64, 40}, {132, 92, 58}, {70, 44, 26}, 30},
    {"Glass", {246, 248, 250}, {232, 238, 243}, {196, 214, 222}, {150, 176, 188}, 0},
    {"Slate", {92, 98, 106}, {72, 78, 86}, {150, 156, 164}, {52, 56, 62}, 0},
};

const Style& styleAt(int index)
{
    const int count = int(std::size(kStyles));
    return kStyles[index >= 0 && index < count ? index : 0];
}

// Horizontal grain whose waves repeat exactly across the board, so that tiles join unseen.
void paintGrain(QPainter& painter, const QRectF& band, int alpha, int lines)
{
    if (alpha <= 0)
        return;
    painter.save();
    painter.setClipRect(band);
    QPen pen(QColor(60, 36, 16, alpha));
    pen.setWidthF(0.8);
    painter.setPen(pen);
    painter.setRenderHint(QPainter::Antialiasing);
    // One more gap than lines keeps the grain off the band's edges: 9 lines on the 78-pixel wall
    // lie 7.8 apart.
    const double step = band.height() / (lines + 1);
    for (int line = 1; line <= lines; ++line) {
        QPainterPath path;
        const double y = band.top() + line * step;
        const int waves = 1 + line % 3;
        // Two neighbours can approach each other by at most 0.7 of a step, so they never cross.
        const double amplitude = step * 0.35;
        // Steps of 2 land exactly on the right edge because the width, 458, is even; an odd width
        // would leave the line a pixel short.
        for (int x = 0; x <= kBoardWidth; x += 2) {
            const double phase = 2 * std::numbers::pi * waves * x / kBoardWidth + line;
            const QPointF point(x, y + amplitude * std::sin(phase));
            if (x == 0)
                path.moveTo(point);
            else
                path.lineTo(point);
        }
        painter.drawPath(path);
    }
    painter.restore();
}

} // namespace

QStringList names()
{
    QStringList result;
    for (const Style& style : kStyles)
        result.append(QString::fromLatin1(style.name));
    return result;
}

QImage board(int index)
{
    const Style& style = styleAt(index);
    // A new QImage has undefined pixels. The wall, top and front fills together cover the full
    // height, so none of them shows.
    QImage image(kBoardWidth, kBoardHeight, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // Rounding puts the edges on whole pixels: 78.26 becomes 78 and 84.63 becomes 85, which leaves
    // 78 rows for the wall, 7 for the top face and 6 for the front.
    const double plankTop = std::round(kBoardHeight * kPlankTop);
    const double plankFront = std::round(kBoardHeight * kPlankFront);

    const QRectF wall(0, 0, kBoardWidth, plankTop);
    QLinearGradient wallFill(wall.topLeft(), wall.bottomLeft());
    wallFill.setColorAt(0, style.wallTop);
    wallFill.setColorAt(1, style.wallBottom);
    painter.fillRect(wall, wallFill);
    paintGrain(painter, wall, style.grain, 9);
    // The plank's shadow on the wall just above it.
    QLinearGradient wallShadow(0, plankTop - 6, 0, plankTop);
    wallShadow.setColorAt(0, QColor(0, 0, 0, 0));
    wallShadow.setColorAt(1, QColor(0, 0, 0, 50));
    painter.fillRect(QRectF(0, plankTop - 6, kBoardWidth, 6), wallShadow);

    const QRectF top(0, plankTop, kBoardWidth, plankFront - plankTop);
    QLinearGradient topFill(top.topLeft(), top.bottomLeft());
    topFill.setColorAt(0, style.plankTop.darker(112));
    topFill.setColorAt(1, style.plankTop.lighter(108));
    painter.fillRect(top, topFill);

    const QRectF front(0, plankFront, kBoardWidth, kBoardHeight - plankFront);
    QLinearGradient frontFill(front.topLeft(), front.bottomLeft());
    frontFill.setColorAt(0, style.plankFront.lighter(125));
    frontFill.setColorAt(1, style.plankFront);
    painter.fillRect(front, frontFill);
    // Twice the wall's alpha, 44 for a grain of 22; a style without grain stays at 0 and is
    // skipped.
    paintGrain(painter, front, style.grain * 2, 2);
    // A bright edge where the top face meets the front.
    painter.fillRect(QRectF(0, plankFront, kBoardWidth, 1), QColor(255, 255, 255, 70));
    // Painting ends before the return, so that no painter is active on the image as it is handed
    // over.
    painter.end();
    return image;
}

QImage cardShelfBackdrop()
{
    // A soft diagonal weave: even in size, so that the tiles join.
    constexpr int side = 32;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(QColor(214, 230, 243));
    QPainter painter(&image);
    painter.setPen(QPen(QColor(202, 220, 236), 1));
    // Starting a full side to the left fills the lower left half as well. As 8 divides 32, the
    // lines continue in the next tile: the one from 8 leaves on the right at height 24, where the
    // one from -24 enters on the left.
    for (int offset = -side; offset < side; offset += 8)
        painter.drawLine(offset, 0, offset + side, side);
    painter.end();
    return image;
}

} // namespace cv::ShelfBoards
