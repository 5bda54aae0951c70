#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QStyledItemDelegate>

namespace cv
{

// A text cell with a pill-shaped count at its right end, as the search windows show the number
// of results under a series row. The count comes from BadgeRole; a row without one is a plain
// text cell. Zero and negative counts are drawn like any other.
class BadgeDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    struct Layout {
        QRect text;
        QRect badge;
        QPoint number; // top left of the number's text
        qreal radius = 0;
    };
    // `numberSize` is the size of the number's text in badgeFont().
    static Layout layout(const QRect& cell, const QSize& numberSize);

    struct Colours {
        QColor fill;
        QColor number;
    };
    // By whether the row is selected and whether its window is the active one.
    static Colours colours(bool highlighted, bool windowActive, const QPalette& palette);

    static QFont badgeFont();
    static QString badgeText(int value) { return QString::number(value); }

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

} // namespace cv
