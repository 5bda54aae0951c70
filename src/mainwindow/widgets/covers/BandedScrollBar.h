#pragma once

#include <QScrollBar>

namespace cv
{

// A scroll bar that paints itself in bands (see PaintBands.h). A cover grid repaints its scroll
// bar on every wheel step, and the style fills the whole groove at once: as tall as the view,
// far past what Qt's raster engine fills on the painting thread.
class BandedScrollBar : public QScrollBar
{
    Q_OBJECT

public:
    explicit BandedScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace cv
