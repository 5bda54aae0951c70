#pragma once

#include <QImage>
#include <QStringList>

// The pictures behind the cover views, drawn in code: the shelf boards the thumbnails stand on
// (the chooser's entries, stored by index) and the backdrop of the card shelf.
namespace cv::ShelfBoards
{

// The board's size at scale 1. The thumbnails stretch it to one row of cells (ThumbGeometry::
// shelfTileSize), so the plank lies along the bottom of each row, under the covers.
constexpr int kBoardWidth = 458;
constexpr int kBoardHeight = 91;

// Where the plank lies, as shares of the board's height (and so of a row of thumbnails): its top
// face from kPlankTop down to kPlankFront, then its front edge. Covers stand on the stand line,
// halfway across the top face, at every scale.
constexpr double kPlankTop = 0.86;
constexpr double kPlankFront = 0.93;
constexpr double kStandLine = (kPlankTop + kPlankFront) / 2;

// The chooser's entries, in order.
QStringList names();

// Board `index` of the chooser; an index outside the list (a damaged preference) gives the first.
QImage board(int index);

// A tile of the card shelf's light-blue backdrop.
QImage cardShelfBackdrop();

} // namespace cv::ShelfBoards
