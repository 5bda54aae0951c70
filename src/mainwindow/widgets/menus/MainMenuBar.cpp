/*
 * Builds the menus from a layout and keeps their items in step with the selection. The provider's
 * answer is wrapped in a validator holding one snapshot, which ActionRegistry then applies to the
 * items of a menu and its submenus. This happens at the end of construction, before a menu opens
 * and on validate(). Searches by title or command go through the menus in layout order and stop at
 * the first match.
 */
#include "mainwindow/widgets/menus/MainMenuBar.h"

#include "document/CloudMenuTitle.h"
#include "mainwindow/widgets/menus/ActionRegistry.h"
#include "mainwindow/widgets/menus/MenuFiller.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace cv::mainwindow
{

namespace
{

QString plainTitle(QString title)
{
    // Every mark goes, so "&Item" and "Item" compare equal.
    return title.remove(QLatin1Char('&'));
}

QAction* findIn(const QMenu* menu, const QString& action)
{
    for (QAction* item : menu->actions()) {
        if (const QMenu* submenu = item->menu()) {
            // Depth first: a submenu is searched in its place, before the items that follow it.
            if (QAction* found = findIn(submenu, action))
                return found;
        } else if (ActionRegistry::nameOf(item) == action) {
            return item;
        }
    }
    return nullptr;
}

} // namespace

MainMenuBar::MainMenuBar(ActionRegistry& registry, QMenuBar* bar, SnapshotProvider selection,
                         const QList<MainMenu>& layout)
    : QObject(bar)
    , m_selection(std::move(selection))
{
    for (const MainMenu& entry : layout) {
        QMenu* menu = bar->addMenu(entry.title);
        fillMenu(menu, entry.entries, registry);
        // The validator is made inside the lambda, so each opening asks for the selection anew.
        connect(menu, &QMenu::aboutToShow, this,
                [this, menu] { ActionRegistry::validateMenu(menu, validatorForNow()); });
        m_menus.append(menu);
    }
    // Needs the filled menus; it gives the items their right state before any menu has been
    // opened.
    validate();
}

QMenu* MainMenuBar::menu(const QString& title) const
{
    for (QMenu* menu : m_menus)
        if (plainTitle(menu->title()) == plainTitle(title))
            return menu;
    return nullptr;
}

QAction* MainMenuBar::actionFor(const QString& action) const
{
    for (const QMenu* menu : m_menus)
        if (QAction* found = findIn(menu, action))
            return found;
    return nullptr;
}

ActionRegistry::Validator MainMenuBar::validatorForNow() const
{
    // One snapshot for the whole pass: every item is judged by the same selection.
    const document::SelectionSnapshot selection =
        m_selection ? m_selection() : document::SelectionSnapshot{};
    // `checked` is left unset, so validating does not touch the ticks.
    return [selection](const QString& name, const QString&) {
        const document::MenuItemState state = document::menuItemState(name, selection);
        ContextMenuItemState shown;
        shown.enabled = state.enabled;
        shown.hidden = state.hidden;
        return shown;
    };
}

void MainMenuBar::followCloudMenuTitle(document::CloudMenuTitle* title)
{
    QAction* item = actionFor(QString::fromLatin1(MainMenuCommands::kOpenNimboraSite));
    // A layout without this item is allowed; the title is then not followed.
    if (!title || !item)
        return;
    // The signal brings later titles only, so the present one is set by hand.
    item->setText(title->title());
    connect(title, &document::CloudMenuTitle::titleChanged, item, &QAction::setText);
}

void MainMenuBar::validate()
{
    // One validator serves all menus, so the provider is asked once for the whole pass.
    const ActionRegistry::Validator validator = validatorForNow();
    for (QMenu* menu : std::as_const(m_menus))
        ActionRegistry::validateMenu(menu, validator);
}

} // namespace cv::mainwindow

#include "moc_MainMenuBar.cpp"
