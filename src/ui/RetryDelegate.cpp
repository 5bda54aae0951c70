/*
 * Draws a cell as a small icon with the text beside it and turns presses on the icon into retries.
 * Painting and mouse handling both read the row's state through retryState() and place the icon
 * through iconRect(), so the spot that reacts is the spot that is drawn. The outline is called
 * only after isOurOutline() has matched it against the view in hand.
 */
#include "ui/RetryDelegate.h"

#include "foundation/CBDebugger.h"
#include "ui/CBOutlineView.h"
#include "ui/SearchOutlineRoles.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace cv
{
namespace
{

// A row whose model answers nothing, or answers an int outside the enum such as 7, counts as
// NoResult, so callers see one of the three named states.
RetryState retryState(const QModelIndex& index)
{
    const QVariant value = index.data(RetryStateRole);
    if (!value.isValid())
        return RetryState::NoResult;
    switch (static_cast<RetryState>(value.toInt())) {
    case RetryState::Idle:
        return RetryState::Idle;
    case RetryState::Running:
        return RetryState::Running;
    case RetryState::NoResult:
        break;
    }
    return RetryState::NoResult;
}

// A free-standing circular arrow, drawn rather than taken from the icon theme so that it reads
// as a template shape whatever the theme offers.
void drawReloadSymbol(QPainter& painter, const QRectF& square, const QColor& colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(square.width(), square.height());
    // For a 14-pixel square the circle is 8.96 wide and the pen 1.68, so the stroke reaches 5.32
    // from the centre and stays inside the square.
    const QRectF circle(square.center().x() - side * 0.32, square.center().y() - side * 0.32,
                        side * 0.64, side * 0.64);
    QPen pen(colour, std::max(1.2, side * 0.12));
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Qt's angles are in sixteenths of a degree, counter-clockwise from three o'clock.
    painter.drawArc(circle, 60 * 16, 290 * 16);
    // The arrowhead at the arc's open end (the 60° point), pointing along the turn.
    const QPointF tip =
        circle.center() + QPointF(circle.width() * 0.5 * 0.5, -circle.height() * 0.5 * 0.866);
    // The factors 0.5 and 0.866 above are the cosine and sine of 60°; y is negated because it
    // grows downwards on screen.
    const qreal head = side * 0.26;
    const QPolygonF arrow{tip + QPointF(-head * 0.2, -head * 0.9), tip + QPointF(head * 0.9, 0.1),
                          tip + QPointF(-head * 0.3, head * 0.7)};
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPolygon(arrow);
    painter.restore();
}

} // namespace

RetryDelegate::RetryDelegate(CBOutlineView* outline, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_outline(outline)
{
}

// A cell at (100, 40) gives a square from (100, 41) whose last column is 113; its text starts at
// 116.
QRect RetryDelegate::iconRect(const QRect& cell)
{
    return {cell.x(), cell.y() + 1, kIconSide, kIconSide};
}

QRect RetryDelegate::textRect(const QRect& cell)
{
    return cell.adjusted(kTextInset, 0, 0, 0);
}

// The QPointer turns null when the outline is destroyed, and then no view matches.
bool RetryDelegate::isOurOutline(const QWidget* view) const
{
    return m_outline && view == m_outline.data();
}

void RetryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);

    const QRect icon = iconRect(opt.rect);
    if (retryState(index) == RetryState::Running) {
        if (isOurOutline(opt.widget))
            m_outline->showProgressIndicatorAtFrame(icon);
    } else {
        paintIcon(*painter, icon, opt.state.testFlag(QStyle::State_Selected), opt.palette);
    }

    // Built from the untouched option because the base paint() runs initStyleOption() itself. The
    // narrowed rectangle keeps that call from drawing over the icon.
    QStyleOptionViewItem text = option;
    text.rect = textRect(option.rect);
    QStyledItemDelegate::paint(painter, text, index);
}

QSize RetryDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // A text hint of 12 becomes 16 here; a taller one keeps its height.
    size.setHeight(std::max(size.height(), kIconSide + 2));
    size.setWidth(size.width() + kTextInset);
    return size;
}

void RetryDelegate::paintIcon(QPainter& painter, const QRect& rect, bool highlighted,
                              const QPalette& palette) const
{
    // A template: the text colour, or white on a highlighted row.
    drawReloadSymbol(painter, rect,
                     highlighted ? QColor(Qt::white) : palette.color(QPalette::Text));
}

bool RetryDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (iconRect(option.rect).contains(mouse->position().toPoint())) {
            if (retryState(index) == RetryState::NoResult) {
                CBDebugger::addDebug(QStringLiteral("Can't reload!!!"));
            } else if (isOurOutline(option.widget)) {
                m_outline->retrySearch(index);
                // update() only schedules the repaint, so paint() reads the row's state after
                // retrySearch() has returned.
                m_outline->viewport()->update();
            }
        }
    }
    // The click goes on to the view, which selects the row as for any other cell.
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace cv

#include "moc_RetryDelegate.cpp"
