/*
 * Ties the collection-status filter items of a menu to the group kept by the status line. A chosen
 * item's tag goes through the registry's handler to the status line, and the resulting group comes
 * back to the ticks, both from the handler and from the change signal. Items are recognised by the
 * command they send and told apart by their tag, so the menu must be filled before its ticks are
 * set.
 */
#include "mainwindow/widgets/menus/CollectionStatusMenuFiller.h"

#include "mainwindow/menus/CollectionStatusMenu.h"
#include "mainwindow/status/StatusLineController.h"
#include "mainwindow/widgets/menus/ActionRegistry.h"
#include "mainwindow/widgets/menus/MenuFiller.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace cv::mainwindow
{

void fillCollectionStatusMenu(QMenu* menu, ActionRegistry& registry, int group)
{
    fillMenu(menu, collectionStatusMenu(group), registry);
    setCollectionMenuSelectedState(menu, group);
}

void setCollectionMenuSelectedState(QMenu* menu, int group)
{
    const QString name = QString::fromLatin1(kFilterCollectionStatusAction);
    for (QAction* action : menu->actions()) {
        // Items of other commands keep their check state, and submenus are not searched.
        if (ActionRegistry::nameOf(action) != name)
            continue;
        action->setCheckable(true);
        action->setChecked(menuItemTag(action) == group);
    }
}

void bindCollectionStatusMenu(QMenu* menu, ActionRegistry& registry,
                              StatusLineController& statusLine)
{
    const QPointer<QMenu> target(menu);
    const QPointer<StatusLineController> status(&statusLine);
    // The registry keeps one handler per name, so binding a second menu replaces this one, while
    // the first menu's ticks still follow the signal below.
    registry.setHandler(
        QString::fromLatin1(kFilterCollectionStatusAction), [target, status](QAction* sender) {
            if (!status)
                return;
            status->setCollectionStatusGroup(menuItemTag(sender));
            // Choosing the ticked item toggled its check away without a change.
            if (target)
                setCollectionMenuSelectedState(target, status->collectionStatusGroup());
        });
    // With `menu` as the context, the connection ends when either side is destroyed.
    QObject::connect(&statusLine, &StatusLineController::collectionStatusGroupChanged, menu,
                     [menu](int group) { setCollectionMenuSelectedState(menu, group); });
    // The signal tells later changes only, so the ticks are set once for the present group.
    setCollectionMenuSelectedState(menu, statusLine.collectionStatusGroup());
}

} // namespace cv::mainwindow
