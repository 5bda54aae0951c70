#pragma once

#include "mainwindow/widgets/CellIcons.h"
#include "mainwindow/widgets/ElidedTextCache.h"

#include <QStyledItemDelegate>

namespace cv
{

class CoverRequests;

// Draws one shelf card: a light box (darker when selected) holding the cover on the left and,
// beside it, the title, the issue, the publisher logo followed by the year, and the collection
// status icon in the top corner. Reads the card roles of ItemListRoles; paints from the index and
// the option only, and every card has one size.
class CardDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr QSize kCardSize{250, 116};

    // Where a card's parts lie, relative to its top-left corner.
    struct Layout {
        QRectF box;
        QRectF cover;
        QRectF title;
        QRectF issue;
        QRectF publisherLogo; // empty without a logo
        QRectF year;
        QRectF statusIcon;
    };

    // `covers` must outlive the delegate; `lookup` turns the status role's icon names into icons.
    CardDelegate(CoverRequests& covers, mainwindow::IconLookup lookup, QObject* parent = nullptr);

    // The layout of a card whose publisher logo is `logoSize` (empty: none).
    static Layout layout(const QSizeF& logoSize);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // The logo's size on the card: its own, brought down to the logo's height.
    static QSizeF logoSize(const QIcon& logo);
    void paintCover(QPainter& painter, const QRectF& area, const QModelIndex& index) const;
    void paintText(QPainter& painter, const QRectF& area, const QString& text, const QFont& font,
                   const QColor& colour) const;

    CoverRequests& m_covers;
    mainwindow::IconLookup m_lookup;
    mutable mainwindow::ElidedTextCache m_titles;
    mutable mainwindow::ElidedTextCache m_texts;
};

} // namespace cv
