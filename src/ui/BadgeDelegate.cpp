/*
 * Paints an item view cell with a rounded count badge at its right end. paint() reads the count
 * from the model, measures it in the badge font, and passes that size to layout(), which splits
 * the cell into text, badge and number areas. The row background is drawn first, then the text by
 * the base class, and the badge last with the pair of colours picked by colours(). The helpers are
 * static and keep no state, so the geometry and colours depend on their arguments alone.
 */
#include "ui/BadgeDelegate.h"

#include "ui/SearchOutlineRoles.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace cv
{

BadgeDelegate::Layout BadgeDelegate::layout(const QRect& cell, const QSize& numberSize)
{
    const int tw = numberSize.width();
    const int th = numberSize.height();
    Layout l;
    // The badge is 10 wider than the number and ends 5 before the cell's right edge. For a 200 by
    // 20 cell at 0,0 and a 14 by 13 number, x is 200 - 14 - 15 = 171, y is int(10 - 6.5) = 3 and
    // the width is 24.
    l.badge = QRect(cell.x() + cell.width() - tw - 15,
                    int(cell.y() + cell.height() * 0.5 - th * 0.5), tw + 10, th);
    // The text area stops exactly where the badge begins: 200 - 29 = 171 in the same example, so
    // long text is not drawn under the badge.
    l.text = QRect(cell.x(), cell.y(), cell.width() - (15 + tw), cell.height());
    // Centred in the badge, then moved one to the right: int(171 + 12 - 7 + 1) = 177.
    l.number = QPoint(int(l.badge.x() + l.badge.width() * 0.5 - tw * 0.5 + 1),
                      int(l.badge.y() + l.badge.height() * 0.5 - th * 0.5));
    l.radius = (cell.height() - 2) * 0.5;
    return l;
}

BadgeDelegate::Colours BadgeDelegate::colours(bool highlighted, bool windowActive,
                                              const QPalette& palette)
{
    if (!highlighted) {
        return {windowActive ? QColor(152, 168, 202) : QColor(180, 180, 180), QColor(Qt::white)};
    }
    // A selected row reverses the scheme: the badge turns white and the number takes a
    // highlight-like colour.
    return {QColor(Qt::white), windowActive ? palette.color(QPalette::Active, QPalette::Highlight)
                                            : QColor(153, 169, 203)};
}

QFont BadgeDelegate::badgeFont()
{
    // The size is in pixels, so it does not follow the view's own font size.
    QFont font;
    font.setBold(true);
    font.setPixelSize(11);
    return font;
}

void BadgeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const
{
    const QVariant badge = index.data(BadgeRole);
    // Only a missing value means no badge; a value that cannot be read as a number becomes 0 and
    // is still drawn.
    if (!badge.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    const QString number = badgeText(badge.toInt());
    const QFont font = badgeFont();
    const QFontMetrics metrics(font);
    // Measured in the same font that draws the number below; a different font would put the number
    // off centre.
    const QSize numberSize(metrics.horizontalAdvance(number), metrics.height());
    const Layout parts = layout(option.rect, numberSize);

    // The row's highlight spans the whole cell, under the badge too.
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // An option without a widget falls back to the application's style.
    const QStyle* style = background.widget ? background.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, background.widget);

    QStyleOptionViewItem text = option;
    text.rect = parts.text;
    QStyledItemDelegate::paint(painter, text, index);

    const Colours c = colours(option.state.testFlag(QStyle::State_Selected),
                              option.state.testFlag(QStyle::State_Active), option.palette);
    // The view reuses this painter for other cells, so the pen, brush, font and render hint must
    // be put back.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(c.fill);
    painter->drawRoundedRect(parts.badge, parts.radius, parts.radius);
    painter->setFont(font);
    painter->setPen(c.number);
    painter->drawText(QRect(parts.number, numberSize), Qt::AlignLeft | Qt::AlignTop, number);
    painter->restore();
}

} // namespace cv

#include "moc_BadgeDelegate.cpp"
