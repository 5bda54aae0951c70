/*
 * Fills a menu with checkable template variants and keeps it current by rebuilding it from
 * scratch. The free function does the filling, and the class adds a submenu to the View menu and
 * calls that function at construction and again before each opening. Ticks are worked out from two
 * stored defaults and a click writes the same two, so the next fill shows the choice wherever it
 * was made.
 */
#include "app/commands/WindowTemplateMenu.h"

#include "document/UserDefaults.h"
#include "folders/CBTemplateItem.h"
#include "folders/CBTemplateManager.h"
#include "folders/CBTemplateSubItem.h"
#include "folders/TemplateKeys.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace cv::app
{

void fillTemplateMenu(QMenu* menu, CBTemplateManager& templates, document::UserDefaults& defaults,
                      std::function<void()> chosen)
{
    menu->clear();
    const auto entries = templates.templatesMenuWithType(
        QLatin1String(TemplateKeys::kTypeView),
        defaults.stringValue(QLatin1String(TemplateKeys::kDefaultDetailTemplate)),
        defaults.stringValue(QLatin1String(TemplateKeys::kDefaultDetailTemplateVariant)));
    // One exclusive group spans all the submenus, so ticking a variant under one template unticks
    // the variant chosen under another.
    auto* group = new QActionGroup(menu);
    for (const TemplateMenuEntry& entry : entries) {
        QMenu* submenu = menu->addMenu(entry.title);
        for (const TemplateMenuEntry::Variant& variant : entry.variants) {
            QAction* item = submenu->addAction(variant.title);
            item->setCheckable(true);
            item->setChecked(variant.checked);
            group->addAction(item);
            const CBTemplateSubItem* chosenVariant = variant.variant;
            QObject::connect(
                item, &QAction::triggered, menu, [&templates, &defaults, chosenVariant, chosen] {
                    // The template is set and both names are stored before the callback runs, so
                    // whatever it redraws already finds the new choice. A variant without a parent
                    // stores an empty template name.
                    templates.setDetailsTemplate(chosenVariant);
                    const CBTemplateItem* parent = chosenVariant->parent();
                    defaults.setValue(QLatin1String(TemplateKeys::kDefaultDetailTemplate),
                                      parent ? parent->defaultDescription() : QString());
                    defaults.setValue(QLatin1String(TemplateKeys::kDefaultDetailTemplateVariant),
                                      chosenVariant->defaultDescription());
                    if (chosen)
                        chosen();
                });
        }
    }
    if (entries.empty())
        menu->addAction(QObject::tr("No templates installed"))->setEnabled(false);
}

WindowTemplateMenu::WindowTemplateMenu(QMenu* viewMenu, CBTemplateManager& templates,
                                       document::UserDefaults& defaults,
                                       std::function<void()> chosen)
{
    // Without a View menu nothing is made, and menu() then returns null.
    if (!viewMenu)
        return;
    m_menu = new QMenu(tr("Details Template"), viewMenu);
    m_menu->setObjectName(QStringLiteral("toolbarTemplateMenu"));
    viewMenu->addSeparator();
    viewMenu->addMenu(m_menu);
    QMenu* menu = m_menu;
    connect(m_menu, &QMenu::aboutToShow, this, [menu, &templates, &defaults, chosen] {
        fillTemplateMenu(menu, templates, defaults, chosen);
    });
    fillTemplateMenu(menu, templates, defaults, chosen);
}

WindowTemplateMenu::~WindowTemplateMenu()
{
    // The View menu is the parent and may have gone first, taking the submenu with it; the
    // QPointer is then null and the delete does nothing.
    delete m_menu.data();
}

QMenu* WindowTemplateMenu::menu() const
{
    return m_menu.data();
}

} // namespace cv::app

#include "moc_WindowTemplateMenu.cpp"
