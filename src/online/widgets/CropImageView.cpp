/*
 * Converts between two coordinate systems: the view's, where the mouse moves and the rubber band
 * lies, and the picture's, where the selection is kept. A left-button press fixes the drag origin,
 * moves rebuild the selection from that origin, and the release ends the drag and announces the
 * result. Both conversions and the painting start from imageRect(), so the band and the drawn
 * picture agree at any view size.
 */
#include "online/widgets/CropImageView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>

#include <algorithm>
#include <cmath>

namespace cv
{

CropImageView::CropImageView(QWidget* parent)
    : QWidget(parent)
    , m_band(new QRubberBand(QRubberBand::Rectangle, this))
{
    setMinimumSize(120, 160);
    setCursor(Qt::CrossCursor);
}

void CropImageView::setImage(const QImage& image)
{
    m_image = image;
    // A drag under way ends here, because its origin is a point in the old picture.
    m_dragging = false;
    clearSelection();
    update();
}

void CropImageView::setPlaceholderText(const QString& text)
{
    m_placeholder = text;
    update();
}

void CropImageView::clearSelection()
{
    const bool had = !m_selection.isEmpty();
    m_selection = QRect();
    m_band->hide();
    if (had)
        emit selectionChanged(m_selection);
}

QRect CropImageView::imageRect() const
{
    if (m_image.isNull())
        return {};
    // Example: a 1000x1500 picture in a 360x480 view is fitted to 320x480 and centred at (20, 0).
    const QSize fitted = m_image.size().scaled(size(), Qt::KeepAspectRatio);
    return {QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted};
}

QPoint CropImageView::toPicture(const QPoint& viewPoint) const
{
    const QRect shown = imageRect();
    if (shown.isEmpty())
        return {};
    const double scale = double(m_image.width()) / shown.width();
    const int x = static_cast<int>(std::lround((viewPoint.x() - shown.x()) * scale));
    const int y = static_cast<int>(std::lround((viewPoint.y() - shown.y()) * scale));
    // The full width and height are allowed because these points are selection edges, so a drag
    // past the border still takes in the last pixel. In the example of imageRect(), view point
    // (180, 240) becomes (160 * 3.125, 240 * 3.125) = (500, 750).
    return {std::clamp(x, 0, m_image.width()), std::clamp(y, 0, m_image.height())};
}

QRect CropImageView::toView(const QRect& pictureRect) const
{
    const QRect shown = imageRect();
    if (shown.isEmpty() || pictureRect.isEmpty())
        return {};
    const double scale = double(shown.width()) / m_image.width();
    const auto at = [&](int picture, int origin) {
        return origin + static_cast<int>(std::lround(picture * scale));
    };
    // A QRect made of two points includes the second one, hence the - 1: a picture rectangle 250
    // wide at x = 500 runs from view x 180 to 259.
    return QRect(QPoint(at(pictureRect.left(), shown.x()), at(pictureRect.top(), shown.y())),
                 QPoint(at(pictureRect.left() + pictureRect.width(), shown.x()) - 1,
                        at(pictureRect.top() + pictureRect.height(), shown.y()) - 1));
}

void CropImageView::placeBand()
{
    const QRect band = toView(m_selection);
    if (band.isEmpty()) {
        m_band->hide();
        return;
    }
    m_band->setGeometry(band);
    m_band->show();
}

void CropImageView::setSelectionFromDrag(const QPoint& to)
{
    const QPoint end = toPicture(to);
    // Taking the smaller corner and the absolute distances lets the drag go in any direction; a
    // click without movement gives an empty selection.
    const QRect selection(
        QPoint(std::min(m_dragOrigin.x(), end.x()), std::min(m_dragOrigin.y(), end.y())),
        QSize(std::abs(end.x() - m_dragOrigin.x()), std::abs(end.y() - m_dragOrigin.y())));
    m_selection = selection.intersected(m_image.rect());
    placeBand();
}

void CropImageView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_image.isNull()) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    m_dragOrigin = toPicture(event->position().toPoint());
    // The old selection goes without a signal here; listeners hear of the outcome at the release.
    m_selection = QRect();
    m_band->hide();
}

void CropImageView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        setSelectionFromDrag(event->position().toPoint());
}

void CropImageView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    setSelectionFromDrag(event->position().toPoint());
    emit selectionChanged(m_selection);
}

void CropImageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeBand();
}

void CropImageView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    if (m_image.isNull()) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, m_placeholder);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(imageRect(), m_image);
}

} // namespace cv

#include "moc_CropImageView.cpp"
