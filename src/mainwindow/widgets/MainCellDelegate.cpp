/*
 * Paints a cell made of an optional item icon, an optional status icon and one line of shortened
 * text, and reports the size such a cell wants. Painting looks up both icons first, because the
 * positions depend on which of them exist, then draws into the rectangles of a static layout step
 * that needs no painter.
 */
#include "mainwindow/widgets/MainCellDelegate.h"

#include "mainwindow/ItemListRoles.h"

#include <QApplication>
#include <QPainter>

namespace cv::mainwindow
{

namespace
{

constexpr int kIconSize = 16;

QRect iconRect(const QRect& cell, int left)
{
    // Centred vertically: a 20-high cell puts the icon 2 below its top. In a 12-high cell it
    // starts 2 above, and the clip in `paint` cuts what sticks out.
    return {cell.left() + left, cell.top() + (cell.height() - kIconSize) / 2, kIconSize, kIconSize};
}

void drawIcon(QPainter* painter, const QIcon& icon, const QRect& rect)
{
    if (!icon.isNull() && !rect.isEmpty())
        icon.paint(painter, rect);
}

} // namespace

MainCellDelegate::MainCellDelegate(IconLookup icons, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_icons(std::move(icons))
{
}

MainCellDelegate::Layout MainCellDelegate::layout(const QRect& cell, bool hasItemIcon,
                                                  bool hasStatusIcon, bool statusIsPlaceholder)
{
    Layout result;
    if (hasItemIcon)
        result.itemIcon = iconRect(cell, 5);
    if (hasStatusIcon)
        result.statusIcon = iconRect(cell, hasItemIcon ? 26 : 6);
    const int statusGap = statusIsPlaceholder ? 0 : 19;
    const int itemGap = hasItemIcon ? 19 : 0;
    const int textLeft = cell.left() + statusGap + 10 + itemGap;
    // The text ends at the cell's edge; it never runs into the next column.
    result.text =
        QRect(textLeft, cell.top(), std::max(0, cell.right() + 1 - textLeft), cell.height());
    return result;
}

void MainCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);

    const QIcon itemIcon = cellIcon(index.data(Qt::DecorationRole), m_icons);
    const QVariant status = index.data(StatusIconRole);
    const QIcon statusIcon = cellIcon(status, m_icons);
    // The role's name decides, not the icon, so a row without a status still keeps the gap.
    const bool placeholder = status.toString() == QLatin1String(kPlaceholderIconName);
    const Layout parts = layout(opt.rect, !itemIcon.isNull(), !statusIcon.isNull(), placeholder);

    painter->save();
    painter->setClipRect(opt.rect);
    drawIcon(painter, itemIcon, parts.itemIcon);
    drawIcon(painter, statusIcon, parts.statusIcon);
    const QString text = index.data(Qt::DisplayRole).toString();
    if (!text.isEmpty() && parts.text.width() > 0) {
        // White on the selection only while the list has the focus; otherwise the row's colour.
        const bool focused = widget && widget->hasFocus();
        const bool highlighted = (opt.state & QStyle::State_Selected) && focused;
        painter->setPen(highlighted ? QColor(Qt::white) : opt.palette.color(QPalette::Text));
        painter->setFont(opt.font);
        painter->drawText(parts.text, Qt::AlignLeft | Qt::AlignVCenter,
                          m_elided.elided(text, parts.text.width(), opt.font));
    }
    painter->restore();
}

QSize MainCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QFontMetrics metrics(option.font);
    const int height = std::max(kIconSize + 2, metrics.height() + 2);
    // 48 is the largest text offset `layout` gives (19 + 10 + 19), so the full text fits with
    // either icon present.
    return {48 + metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()), height};
}

} // namespace cv::mainwindow

#include "moc_MainCellDelegate.cpp"
