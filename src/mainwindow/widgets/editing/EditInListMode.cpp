/*
 * A two-state switch that keeps its own flag and the delegate's in step. A call for the state it
 * already has does nothing, which keeps the remembered order from being overwritten by a second
 * entry. modeChanged() goes out last, so receivers see the switch completed.
 */
#include "mainwindow/widgets/editing/EditInListMode.h"

#include "mainwindow/widgets/editing/EditInListDelegate.h"

#include <QAbstractItemView>
#include <QHeaderView>

#include <utility>

namespace cv::mainwindow
{

EditInListMode::EditInListMode(QAbstractItemView& view, QHeaderView& header,
                               EditInListDelegate& delegate, Services services, QObject* parent)
    : QObject(parent)
    , m_view(&view)
    , m_header(&header)
    , m_delegate(delegate)
    , m_services(std::move(services))
{
}

QString EditInListMode::buttonTitle(bool on)
{
    return on ? tr("Editing...") : tr("Edit in List");
}

void EditInListMode::setOn(bool on)
{
    if (on == m_on)
        return;
    if (on) {
        m_on = true;
        m_delegate.setModeOn(true);
        if (m_header) {
            m_sortSection = m_header->sortIndicatorSection();
            m_sortOrder = m_header->sortIndicatorOrder();
        }
        m_restoreOrder = m_services.keepOrder ? m_services.keepOrder() : nullptr;
        emit modeChanged(true);
        return;
    }
    // The open editor is stored while the mode still counts, so its text is not lost.
    m_delegate.finishEditing();
    m_on = false;
    m_delegate.setModeOn(false);
    // An order kept by the callback wins over the header's indicator, which is used only if a
    // section was noted (-1 is none). The member is emptied before the call, so it runs once.
    if (m_restoreOrder)
        std::exchange(m_restoreOrder, nullptr)();
    else if (m_header && m_sortSection >= 0)
        m_header->setSortIndicator(m_sortSection, m_sortOrder);
    if (m_services.save)
        m_services.save();
    if (m_services.reload)
        m_services.reload();
    emit modeChanged(false);
}

} // namespace cv::mainwindow

#include "moc_EditInListMode.cpp"
