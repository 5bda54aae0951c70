#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>

class QAbstractItemView;

namespace cv::mainwindow
{

class RatingClickGate;

// The rating cells: 0 to 10 stars in a fixed 130-point column. A click sets the rating to the
// star under the pointer, or to 0 at the cell's left edge, when the editability check allows it.
class RatingDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kMaxRating = 10;
    static constexpr int kStarWidth = 13;
    static constexpr int kColumnWidth = kMaxRating * kStarWidth; // 130
    // A click this close to the left edge clears the rating.
    static constexpr int kClearWidth = 4;

    using EditableCheck = std::function<bool(const QModelIndex&)>;

    using QStyledItemDelegate::QStyledItemDelegate;

    // Without a check every click on an enabled cell edits.
    void setEditableCheck(EditableCheck check) { m_isEditable = std::move(check); }

    // Lets `gate` decide, fed by the view's selection changes and its selected row; the gate must
    // outlive the delegate. Call it again after the view gets a new model, which replaces its
    // selection model.
    void useGate(QAbstractItemView& view, RatingClickGate& gate);

    // The rating a click at x sets in a cell.
    static int ratingAt(const QRect& cell, int x);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // The cell as text, as it is printed: one star per point, nothing for an unrated comic.
    QString displayText(const QVariant& value, const QLocale& locale) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A rating changes by a click on its stars, never in a text editor.
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return nullptr;
    }

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    EditableCheck m_isEditable;
    QMetaObject::Connection m_selectionWatch;
};

} // namespace cv::mainwindow
