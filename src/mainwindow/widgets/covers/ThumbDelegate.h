#pragma once

#include <QStyledItemDelegate>

namespace cv
{

class CoverRequests;

// Draws one thumbnail: the cover standing on the plank of the shelf board behind its row, with a
// soft shadow once the cover has arrived, and a rounded highlight when selected. The cell is 100·s
// square inside a row as tall as one board tile (ThumbGeometry). Paints from the index and the
// option only; covers come through `covers`.
class ThumbDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // `covers` must outlive the delegate.
    explicit ThumbDelegate(CoverRequests& covers, QObject* parent = nullptr);

    void setScale(double scale);
    double scale() const { return m_scale; }
    void setShadowsOn(bool on) { m_shadowsOn = on; }
    bool shadowsOn() const { return m_shadowsOn; }
    void setCoverRole(int role) { m_coverRole = role; }

    // The square cell inside the rectangle the view gives a row of `option`.
    QRectF cellFrame(const QRect& itemRect) const;
    // Where the cover of `imageFrame` (ThumbGeometry::imageFrame) is drawn: moved up or down so
    // that it stands on the board's plank in the row `itemRect`.
    static QRectF standingOnPlank(const QRectF& imageFrame, const QRect& itemRect);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // One size for every cell: 100·s wide, one board tile tall.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void paintShadow(QPainter& painter, const QRectF& imageFrame) const;

    CoverRequests& m_covers;
    double m_scale = 1.0;
    bool m_shadowsOn = true;
    int m_coverRole;
};

} // namespace cv
