#pragma once

#include "mainwindow/widgets/CellIcons.h"
#include "mainwindow/widgets/ElidedTextCache.h"

#include <QRect>
#include <QStyledItemDelegate>

namespace cv::mainwindow
{

// The first column of the item list: the item's small icon, its collection-status icon and the
// row text. Painted from the option and the index alone (see ItemListRoles.h for the roles).
class MainCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit MainCellDelegate(IconLookup icons, QObject* parent = nullptr);

    struct Layout {
        QRect itemIcon;   // empty without an item icon
        QRect statusIcon; // empty without a status icon
        QRect text;
    };
    // Where the parts go in a cell. The status icon's 19 points stay reserved for the text's sake
    // unless the status icon is the placeholder, so texts line up whether or not a row shows one:
    // 29 points from the left without an item icon, 48 with both.
    static Layout layout(const QRect& cell, bool hasItemIcon, bool hasStatusIcon,
                         bool statusIsPlaceholder);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    IconLookup m_icons;
    mutable ElidedTextCache m_elided;
};

} // namespace cv::mainwindow
