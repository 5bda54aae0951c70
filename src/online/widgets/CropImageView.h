#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>

class QRubberBand;

namespace cv
{

// Shows a picture scaled to fit and lets the user drag a selection over it with a rubber band.
// The selection is kept in picture coordinates (origin top left), clipped to the picture, so it
// stays right when the view is resized; the owner crops with it.
class CropImageView : public QWidget
{
    Q_OBJECT
public:
    explicit CropImageView(QWidget* parent = nullptr);

    // Shows the picture (a null one shows `placeholderText()`) and drops the selection.
    void setImage(const QImage& image);
    const QImage& image() const { return m_image; }
    void setPlaceholderText(const QString& text);
    QString placeholderText() const { return m_placeholder; }

    // The selected part of the picture; empty when nothing is selected.
    QRect selection() const { return m_selection; }
    void clearSelection();

    // Where the picture is drawn, in the view's coordinates.
    QRect imageRect() const;

    QSize sizeHint() const override { return {360, 480}; }

signals:
    void selectionChanged(const QRect& selection);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPoint toPicture(const QPoint& viewPoint) const;
    QRect toView(const QRect& pictureRect) const;
    void setSelectionFromDrag(const QPoint& to);
    void placeBand();

    QRubberBand* m_band;
    QImage m_image;
    QString m_placeholder;
    QRect m_selection;
    QPoint m_dragOrigin; // picture coordinates
    bool m_dragging = false;
};

} // namespace cv
