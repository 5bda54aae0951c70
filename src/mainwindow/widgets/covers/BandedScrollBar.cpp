#include "mainwindow/widgets/covers/BandedScrollBar.h"

#include "mainwindow/widgets/covers/PaintBands.h"

#include <QPaintEvent>
#include <QStyleOptionSlider>

namespace cv
{

BandedScrollBar::BandedScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent)
{
}

void BandedScrollBar::paintEvent(QPaintEvent* event)
{
    // As the plain scroll bar paints itself, with the part under the pointer lit and a dragged
    // slider sunken.
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    if (isSliderDown()) {
        option.activeSubControls = QStyle::SC_ScrollBarSlider;
        option.state |= QStyle::State_Sunken;
    } else if (underMouse()) {
        option.activeSubControls = style()->hitTestComplexControl(
            QStyle::CC_ScrollBar, &option, mapFromGlobal(QCursor::pos()), this);
    }
    QPainter painter(this);
    paintInBands(painter, event->rect(), kShapeBandRows, [&] {
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
    });
}

} // namespace cv

#include "moc_BandedScrollBar.cpp"
