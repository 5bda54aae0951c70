#pragma once

#include "mainwindow/covers/ThumbGeometry.h"
#include "mainwindow/widgets/covers/CoverListView.h"

#include <QImage>
#include <QPixmap>

namespace cv
{

class ThumbDelegate;

// The thumbnails: covers in a grid over shelf boards. Each row of cells is one board tile tall
// and the board is tiled from the top of the content, so every row of covers stands on a plank
// and the boards scroll with the covers. A right click selects the cover under the pointer
// before it asks for the list's context menu, so the menu acts on what was clicked.
class ThumbnailView : public CoverListView
{
    Q_OBJECT

public:
    explicit ThumbnailView(QWidget* parent = nullptr);
    ~ThumbnailView() override;

    ThumbDelegate* thumbDelegate() const { return m_delegate; }
    void setCoverRole(int role);

    // The slider's scale: cells of 100·s. Answers whether it was applied (see ThumbnailScale);
    // the caller then stores it.
    bool setThumbnailScale(double scale);
    double thumbnailScale() const { return m_scale.value(); }
    // The shelf update's cap: a scale above 4.0 comes down to it. Answers whether it did.
    bool capScaleForShelf();

    // The board tiled behind the cells, stretched to one row; a null image shows white.
    void setBackgroundImage(const QImage& board);
    QSize backgroundTileSize() const { return m_tile.size(); }
    void setShadowsOn(bool on);

signals:
    // Right click or the menu key: the list's context menu should open at `globalPos`.
    void listMenuRequested(const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Selects the cover at `at` (viewport coordinates) for the menu about to open.
    void selectForMenu(const QPoint& at);
    void applyScale();
    void rebuildTile();

    ThumbDelegate* m_delegate;
    ThumbnailScale m_scale;
    QImage m_board;
    QPixmap m_tile;
};

} // namespace cv
