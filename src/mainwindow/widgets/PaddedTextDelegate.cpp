/*
 * Draws a text cell in two passes: the style paints the item with its text removed, then the text
 * goes on top, shortened to the cell's width. The size hint is the standard one, only wider.
 */
#include "mainwindow/widgets/PaddedTextDelegate.h"

#include <QApplication>
#include <QPainter>

namespace cv::mainwindow
{

void PaddedTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // Taken out after the copy above; otherwise the style would draw the text too and the two
    // would overlap.
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The style draws background, selection, icon and focus; the text comes from the cache.
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    if (text.isEmpty())
        return;

    // The same inset Qt's common style gives item text. A frame margin of 2 makes 3 on each side,
    // so a 100-wide cell leaves 94 for the text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
    if (textRect.width() <= 0)
        return;
    // Disabled is tested first, so a disabled cell keeps its disabled colour even in the active
    // window.
    const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (opt.state & QStyle::State_Active) ? QPalette::Active
                                                                            : QPalette::Inactive;
    const QPalette::ColorRole role =
        (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
    painter->save();
    painter->setClipRect(opt.rect);
    painter->setPen(opt.palette.color(group, role));
    painter->setFont(opt.font);
    painter->drawText(textRect, int(opt.displayAlignment),
                      m_elided.elided(text, textRect.width(), opt.font));
    painter->restore();
}

QSize PaddedTextDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    return QStyledItemDelegate::sizeHint(option, index) + QSize(kExtraWidth, 0);
}

} // namespace cv::mainwindow

#include "moc_PaddedTextDelegate.cpp"
