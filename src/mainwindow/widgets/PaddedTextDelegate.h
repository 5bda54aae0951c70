#pragma once

#include "mainwindow/widgets/ElidedTextCache.h"

#include <QStyledItemDelegate>

namespace cv::mainwindow
{

// The text cells of the item list's other columns: the standard look, the text cut at the tail,
// and 12 points of extra width when a column is sized to its contents.
class PaddedTextDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kExtraWidth = 12;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    mutable ElidedTextCache m_elided;
};

} // namespace cv::mainwindow
