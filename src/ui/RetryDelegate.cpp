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

QIcon reloadIcon()
{
    const QIcon themed = QIcon::fromTheme(QStringLiteral("view-refresh"));
    if (!themed.isNull())
        return themed;
    return QApplication::style()->standardIcon(QStyle::SP_BrowserReload);
}

} // namespace

RetryDelegate::RetryDelegate(CBOutlineView* outline, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_outline(outline)
    , m_icon(reloadIcon())
{
}

QRect RetryDelegate::iconRect(const QRect& cell)
{
    return {cell.x(), cell.y() + 1, kIconSide, kIconSide};
}

QRect RetryDelegate::textRect(const QRect& cell)
{
    return cell.adjusted(kTextInset, 0, 0, 0);
}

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

    QStyleOptionViewItem text = option;
    text.rect = textRect(option.rect);
    QStyledItemDelegate::paint(painter, text, index);
}

QSize RetryDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), kIconSide + 2));
    size.setWidth(size.width() + kTextInset);
    return size;
}

void RetryDelegate::paintIcon(QPainter& painter, const QRect& rect, bool highlighted,
                              const QPalette& palette) const
{
    // Drawn as a template: the symbol's shape in the text colour, white on a highlighted row.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QPixmap shape = m_icon.pixmap(rect.size(), ratio);
    if (shape.isNull())
        return;
    {
        QPainter tint(&shape);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(shape.rect(),
                      highlighted ? QColor(Qt::white) : palette.color(QPalette::Text));
    }
    painter.drawPixmap(rect, shape);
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
                m_outline->viewport()->update();
            }
        }
    }
    // The click goes on to the view, which selects the row as for any other cell.
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace cv
