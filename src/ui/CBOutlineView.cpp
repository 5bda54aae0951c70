/*
 * Adds to a tree view a reusable busy indicator, a gate on retries and a context menu whose items
 * can be hidden. The gate is one flag: retrySearch() raises it, and whoever runs the search must
 * lower it with setIsSearching(false), after a failure too, or later retries are ignored.
 */
#include "ui/CBOutlineView.h"

#include "ui/ProgressSpinner.h"

#include <QContextMenuEvent>
#include <QMenu>

namespace cv
{

CBOutlineView::CBOutlineView(QWidget* parent)
    : QTreeView(parent)
{
    setUniformRowHeights(true);
}

CBOutlineView::~CBOutlineView() = default;

void CBOutlineView::showProgressIndicatorAtFrame(const QRect& frame)
{
    if (!m_spinner)
        m_spinner = new ProgressSpinner(viewport());
    if (m_spinner->geometry() != frame)
        m_spinner->setGeometry(frame);
    m_spinner->startAnimation();
}

void CBOutlineView::hideProgressIndicator()
{
    if (m_spinner)
        m_spinner->stopAnimation();
}

void CBOutlineView::retrySearch(const QModelIndex& index)
{
    if (m_isSearching)
        return;
    // Raised before the signal, so that a slot calling back at once finds the gate closed.
    m_isSearching = true;
    emit retryRequested(index);
}

void CBOutlineView::setContextMenu(QMenu* menu)
{
    m_menu = menu;
}

void CBOutlineView::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_menu) {
        QTreeView::contextMenuEvent(event);
        return;
    }
    prepareMenu(*m_menu);
    m_menu->popup(event->globalPos());
    event->accept();
}

void CBOutlineView::prepareMenu(QMenu& menu) const
{
    if (menu.title() != QLatin1String(kFavoritesMenuTitle))
        return;
    for (QAction* action : menu.actions())
        action->setVisible(m_menuEnabled);
}

} // namespace cv

#include "moc_CBOutlineView.cpp"
