/*
 * Shows a number as a row of stars and turns a left click on them into a new number in the model.
 * Painting and hit testing share the same slot width, so a click sets the star it lands on. A
 * click passes the event, position and flag checks, then an optional callback, before the model is
 * written. That callback can be set directly or built from a view and a gate, which also hears of
 * the view's selection changes.
 */
#include "mainwindow/widgets/RatingDelegate.h"

#include "mainwindow/RatingClickGate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>

namespace cv::mainwindow
{

namespace
{

// A five-pointed star filling a square of the given size at the origin.
QPainterPath starPath(qreal size)
{
    QPainterPath path;
    const QPointF centre(size / 2, size / 2);
    const qreal outer = size / 2;
    const qreal inner = outer * 0.4;
    for (int i = 0; i < 10; ++i) {
        const qreal radius = i % 2 == 0 ? outer : inner;
        // Ten points, 36 degrees apart, alternate between the outer and inner radius. -90 starts
        // at the top, as y grows downwards: for size 11 the first point is (5.5, 0).
        const qreal angle = qDegreesToRadians(-90.0 + 36.0 * i);
        const QPointF point = centre + QPointF(radius * qCos(angle), radius * qSin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

// The selected row a rating click may change: the current row when it is selected.
int selectedRow(const QAbstractItemView& view)
{
    const QItemSelectionModel* selection = view.selectionModel();
    if (!selection)
        return -1;
    // Gives -1 without a valid current index, or when its row is not selected in full.
    const QModelIndex current = selection->currentIndex();
    return current.isValid() && selection->isRowSelected(current.row(), current.parent())
               ? current.row()
               : -1;
}

} // namespace

void RatingDelegate::useGate(QAbstractItemView& view, RatingClickGate& gate)
{
    // Drops the link from an earlier call, so a replaced selection model no longer reports to the
    // gate. On the first call there is nothing to drop.
    QObject::disconnect(m_selectionWatch);
    if (QItemSelectionModel* selection = view.selectionModel())
        m_selectionWatch = connect(selection, &QItemSelectionModel::selectionChanged, this,
                                   [&gate] { gate.selectionIsChanging(); });
    // The pointer turns null when the view is destroyed, and the check then refuses the click
    // instead of reaching a dead view. The selected row is read at click time, not stored here.
    QPointer<QAbstractItemView> watched(&view);
    m_isEditable = [watched, &gate](const QModelIndex& index) {
        return watched && gate.isEditable(index.row(), selectedRow(*watched));
    };
}

int RatingDelegate::ratingAt(const QRect& cell, int x)
{
    const int offset = x - cell.left();
    if (offset < kClearWidth)
        return 0;
    // With 13 per star, offset 4 gives 1, 13 gives 2 and 129 gives 10. The clamp holds 10 for
    // clicks further right in a cell wider than the stars.
    return std::clamp(offset / kStarWidth + 1, 0, kMaxRating);
}

void RatingDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);

    // Folder rows show no rating.
    const QVariant value = index.data(Qt::EditRole);
    if (!(opt.state & QStyle::State_Enabled) || !value.isValid())
        return;
    const int rating = std::clamp(value.toInt(), 0, kMaxRating);
    // An unrated comic's cell stays empty, as a rating indicator shows no value; only the
    // selected row, whose stars the next click sets, marks the empty places.
    const bool selected = opt.state & QStyle::State_Selected;
    if (rating == 0 && !selected)
        return;
    const QColor colour = opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);

    painter->save();
    painter->setClipRect(opt.rect);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    // Each star is 11 wide in its slot of 13, with 1 free on either side. The third one spans 27
    // to 38 from the cell's left, where `ratingAt` also answers 3.
    const qreal size = kStarWidth - 2;
    const QPainterPath star = starPath(size);
    const qreal top = opt.rect.top() + (opt.rect.height() - size) / 2;
    for (int i = 0; i < kMaxRating; ++i) {
        const QPointF at(opt.rect.left() + i * kStarWidth + 1, top);
        if (i < rating)
            painter->drawPath(star.translated(at));
        else if (selected) // an empty place: a small dot
            painter->drawEllipse(QPointF(at.x() + size / 2, top + size / 2), 1.0, 1.0);
    }
    painter->restore();
}

QString RatingDelegate::displayText(const QVariant& value, const QLocale&) const
{
    if (!value.isValid())
        return {};
    // Clamped as in `paint`, so both show the same count: 12 gives ten stars, and 0 or less an
    // empty text.
    return QString(std::clamp(value.toInt(), 0, kMaxRating), QChar(0x2605));
}

QSize RatingDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return {kColumnWidth, QStyledItemDelegate::sizeHint(option, index).height()};
}

bool RatingDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                 const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // Only the release of the button acts, so one click writes once. Returning false leaves the
    // event unhandled by the delegate.
    if (event->type() != QEvent::MouseButtonRelease || !model || !index.isValid())
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    if (mouse->button() != Qt::LeftButton || !option.rect.contains(at))
        return false;
    // No editor is opened, so the model's flags have to be tested here before writing.
    if (!(index.flags() & Qt::ItemIsEnabled) || !(index.flags() & Qt::ItemIsEditable))
        return false;
    if (m_isEditable && !m_isEditable(index))
        return false;
    // The result tells whether the model accepted the value.
    return model->setData(index, ratingAt(option.rect, at.x()), Qt::EditRole);
}

} // namespace cv::mainwindow

#include "moc_RatingDelegate.cpp"
