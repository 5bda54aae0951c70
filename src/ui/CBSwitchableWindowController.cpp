/*
 * Builds a window with a toolbar above one content pane and resizes it to fit each pane. A
 * button's trigger, or prepareItemForBeginEdit() on opening, leads to the virtual changeView(),
 * which records the tag and title; an override then hands the pane to
 * animateViewSwitchWithNewView(). The toolbar actions carry the tags, so no separate table of
 * panes is kept here.
 */
#include "ui/CBSwitchableWindowController.h"

#include <QAction>
#include <QActionGroup>
#include <QToolBar>
#include <QVBoxLayout>

namespace cv
{

CBSwitchableWindowController::CBSwitchableWindowController(QWidget* parent)
    : CBWindowController(parent)
    , m_toolbar(new QToolBar(this))
    , m_contentBox(new QWidget(this))
    , m_contentLayout(new QVBoxLayout(m_contentBox))
{
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolbar->setMovable(false);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_contentBox, 1);
    // Exclusive by default, so checking one button unchecks the others. The toolbar owns the
    // group, and addToolbarItem() finds it again as the toolbar's child.
    new QActionGroup(m_toolbar);
}

QAction* CBSwitchableWindowController::addToolbarItem(int tag, const QString& label)
{
    QAction* item = m_toolbar->addAction(label);
    item->setData(tag);
    item->setCheckable(true);
    m_toolbar->findChild<QActionGroup*>()->addAction(item);
    connect(item, &QAction::triggered, this, [this, item] { changeView(item); });
    return item;
}

QAction* CBSwitchableWindowController::itemWithTag(int tag) const
{
    for (QAction* item : m_toolbar->actions()) {
        if (item->data().toInt() == tag)
            return item;
    }
    return nullptr;
}

bool CBSwitchableWindowController::prepareItemForBeginEdit()
{
    const int index = m_selectedIndex;
    if (index >= 1 && index <= m_toolbar->actions().size()) {
        QAction* item = itemWithTag(index);
        changeView(item);
        // setChecked() does not emit triggered(), so the pane is not switched a second time.
        if (item)
            item->setChecked(true);
    } else {
        changeView(nullptr);
    }
    // The first pane appears at once; later switches may animate.
    m_shouldAnimate = true;
    return CBWindowController::prepareItemForBeginEdit();
}

void CBSwitchableWindowController::changeView(QAction* item)
{
    m_selectedIndex = item ? item->data().toInt() : 0;
    if (const QAction* shown = itemWithTag(m_selectedIndex))
        setWindowTitle(shown->text());
}

void CBSwitchableWindowController::animateViewSwitchWithNewView(QWidget* view)
{
    if (!view || view == m_currentView)
        return;
    // WA_Resized is set once a widget was given an explicit size; a pane without one is measured
    // by its size hint.
    const QSize newSize = view->testAttribute(Qt::WA_Resized) ? view->size() : view->sizeHint();
    // The pane fills the window below the toolbar. Worked out from the window's size, since a
    // hidden window lays its children out only when shown.
    const QSize oldSize = size() - QSize(0, m_toolbar->sizeHint().height());
    // For example, a 600 by 450 window with a 50 high toolbar has a 600 by 400 pane area. A 500 by
    // 300 pane gives dw = dh = -100: the window becomes 500 by 350 and moves 50 to the right. With
    // a minimum width of 550, dw is cut to -50 and the move to 25.
    int dw = newSize.width() - oldSize.width();
    int dh = newSize.height() - oldSize.height();
    const QRect frame = geometry();
    if (frame.width() + dw < minimumWidth())
        dw = minimumWidth() - frame.width();
    if (frame.height() + dh < minimumHeight())
        dh = minimumHeight() - frame.height();

    if (m_currentView) {
        // Taking a widget out of a layout neither hides nor deletes it; the old pane stays a child
        // of the content box and can be shown again.
        m_contentLayout->removeWidget(m_currentView);
        m_currentView->hide();
    }
    // Drops the old pane's minimum size from the window's before it is resized.
    layout()->activate();
    // Keeps the horizontal centre and the top edge.
    setGeometry(frame.x() - qRound(dw * 0.5), frame.y(), frame.width() + dw, frame.height() + dh);
    m_contentLayout->addWidget(view);
    view->show();
    m_currentView = view;
}

} // namespace cv

#include "moc_CBSwitchableWindowController.cpp"
