#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

namespace cv
{

class CBOutlineView;

// The status column of the search-result outlines: a reload icon before the row's text, or,
// while the row's request runs, the outline's one spinning indicator in the icon's place.
// Clicking the icon asks the outline to retry the row (see CBOutlineView::retrySearch); clicks
// anywhere else in the cell are only the view's. The row's state comes from RetryStateRole.
class RetryDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kIconSide = 14;
    static constexpr int kTextInset = 16;

    // `outline` lends its indicator to running rows and receives the retries; a view other than
    // it shows the icon and the text only.
    explicit RetryDelegate(CBOutlineView* outline, QObject* parent = nullptr);

    static QRect iconRect(const QRect& cell);
    static QRect textRect(const QRect& cell);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // Tall enough for the icon square below its one-point margin, so that no part of the icon
    // lies in the next row.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    bool isOurOutline(const QWidget* view) const;
    void paintIcon(QPainter& painter, const QRect& rect, bool highlighted,
                   const QPalette& palette) const;

    QPointer<CBOutlineView> m_outline;
};

} // namespace cv
