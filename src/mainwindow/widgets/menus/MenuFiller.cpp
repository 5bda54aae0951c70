/*
 * Turns a menu description into Qt actions and submenus. fillMenu() first removes what follows the
 * leading `keep` entries and then appends the described ones, so a menu can be filled again in
 * place. An item with a command is bound to the registry; its represented object travels as the
 * action's data and its tag as a property that menuItemTag() reads back.
 */
#include "mainwindow/widgets/menus/MenuFiller.h"

#include "mainwindow/widgets/menus/ActionRegistry.h"

#include <QAction>
#include <QMenu>

namespace cv::mainwindow
{

namespace
{

constexpr char kTagProperty[] = "cvTag";

void removeFrom(QMenu* menu, int keep)
{
    // A copy of the list, so removing actions does not shift the positions: with five entries and
    // `keep` 2, positions 2, 3 and 4 go.
    const QList<QAction*> actions = menu->actions();
    for (qsizetype i = keep; i < actions.size(); ++i) {
        QAction* action = actions.at(i);
        menu->removeAction(action);
        // A submenu's item belongs to the submenu and goes with it.
        QMenu* submenu = action->menu();
        // Only what the menu owns is deleted; an action with another parent, such as the
        // registry's, is merely taken out.
        if (submenu && submenu->parent() == menu)
            delete submenu;
        else if (action->parent() == menu)
            delete action;
    }
}

void append(QMenu* menu, const MenuSpec& spec, ActionRegistry& registry)
{
    for (const MenuEntry& entry : spec) {
        switch (entry.kind) {
        case MenuEntry::Kind::Separator:
            menu->addSeparator();
            break;
        case MenuEntry::Kind::Submenu: {
            auto* submenu = new QMenu(entry.title, menu);
            // The setting on the outer menu does not reach its submenus, so each gets its own.
            submenu->setSeparatorsCollapsible(false);
            append(submenu, entry.submenu, registry);
            menu->addMenu(submenu);
            break;
        }
        case MenuEntry::Kind::Item: {
            auto* action = new QAction(entry.title, menu);
            // An unbound item has no name, so validation passes it by.
            if (!entry.action.isEmpty())
                registry.bind(action, entry.action);
            action->setData(entry.represented);
            action->setProperty(kTagProperty, entry.tag);
            if (entry.checked) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            menu->addAction(action);
            break;
        }
        }
    }
}

} // namespace

void fillMenu(QMenu* menu, const MenuSpec& spec, ActionRegistry& registry, int keep)
{
    // Menus built from the sets may hold two separators in a row; both are meant to show.
    menu->setSeparatorsCollapsible(false);
    removeFrom(menu, keep);
    append(menu, spec, registry);
}

int menuItemTag(const QAction* action)
{
    // An action without the property also gives 0, so 0 does not prove that a tag was set.
    return action ? action->property(kTagProperty).toInt() : 0;
}

} // namespace cv::mainwindow
