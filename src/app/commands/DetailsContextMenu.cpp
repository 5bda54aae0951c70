/*
 * Builds the details pane's context menu anew for each opening and carries out what is chosen in
 * it. rebuild() asks the template manager for the entries, ticks the variant in use and wires the
 * actions; popup() shows the result. A chosen variant goes to didSelectTemplate(), which updates
 * the manager, the user defaults, the page and finally the listeners, in that order.
 */
#include "app/commands/DetailsContextMenu.h"

#include "document/UserDefaults.h"
#include "folders/CBTemplateItem.h"
#include "folders/CBTemplateManager.h"
#include "folders/CBTemplateSubItem.h"
#include "folders/TemplateKeys.h"

#include <QAction>
#include <QMenu>

namespace cv::app
{

DetailsContextMenu::DetailsContextMenu(CBTemplateManager& templates,
                                       document::UserDefaults& defaults, Hooks hooks,
                                       QObject* parent)
    : QObject(parent)
    , m_templates(templates)
    , m_defaults(defaults)
    , m_hooks(std::move(hooks))
{
}

DetailsContextMenu::~DetailsContextMenu()
{
    // The menu is made without a parent, so it is deleted here; the guarded pointer is null if it
    // has gone already.
    delete m_menu.data();
}

QMenu* DetailsContextMenu::menu() const
{
    return m_menu.data();
}

// The returned menu stays owned by this object. The next rebuild schedules it for deletion, so
// callers should not keep the pointer.
QMenu* DetailsContextMenu::rebuild()
{
    // The old menu may still be closing from the click that chose one of its items.
    if (m_menu)
        m_menu->deleteLater();
    m_menu = new QMenu;
    m_menu->setObjectName(QStringLiteral("detailsContextMenu"));

    QMenu* templatesMenu = m_menu->addMenu(tr("Templates for Details View"));
    templatesMenu->setObjectName(QStringLiteral("detailsTemplatesMenu"));
    const auto entries = m_templates.templatesMenuWithType(
        QLatin1String(TemplateKeys::kTypeView),
        m_defaults.stringValue(QLatin1String(TemplateKeys::kDefaultDetailTemplate)),
        m_defaults.stringValue(QLatin1String(TemplateKeys::kDefaultDetailTemplateVariant)));
    // Variants are compared by address, so the tick follows the manager's own object and not a
    // matching name.
    const CBTemplateSubItem* current = m_templates.detailsTemplate();
    for (const TemplateMenuEntry& entry : entries) {
        QMenu* variants = templatesMenu->addMenu(entry.title);
        for (const TemplateMenuEntry::Variant& variant : entry.variants) {
            QAction* action = variants->addAction(variant.title);
            action->setCheckable(true);
            // The variant in use is ticked, also when the stored names name none (a template
            // that is no longer installed leaves the first one in use).
            action->setChecked(variant.variant == current);
            // The click comes after `entries` has gone out of scope, so the pointer is copied for
            // the handler. The template variant itself must still exist at that time.
            const CBTemplateSubItem* chosen = variant.variant;
            connect(action, &QAction::triggered, this, [this, chosen] {
                if (chosen)
                    didSelectTemplate(*chosen);
            });
        }
    }
    // With no templates installed the submenu is greyed out, while the two commands below stay
    // usable.
    templatesMenu->setEnabled(!entries.empty());

    QAction* refresh = m_menu->addAction(tr("Refresh Template"));
    refresh->setObjectName(QStringLiteral("refreshTemplate"));
    connect(refresh, &QAction::triggered, this, [this] {
        // Hooks are optional, and calling an empty std::function would throw.
        if (m_hooks.refresh)
            m_hooks.refresh();
    });
    QAction* findCover = m_menu->addAction(tr("Find Cover Image"));
    findCover->setObjectName(QStringLiteral("searchImages"));
    connect(findCover, &QAction::triggered, this, [this] {
        if (m_hooks.findCover)
            m_hooks.findCover();
    });
    return m_menu;
}

void DetailsContextMenu::popup(const QPoint& globalPos)
{
    rebuild()->popup(globalPos);
}

void DetailsContextMenu::didSelectTemplate(const CBTemplateSubItem& variant)
{
    // Set before the refresh hook runs, so that a page rendered from the manager's variant already
    // uses the new one.
    m_templates.setDetailsTemplate(&variant);
    // A variant without a parent has no template name to store, so the earlier name stays.
    if (const CBTemplateItem* parent = variant.parent())
        m_defaults.setValue(QLatin1String(TemplateKeys::kDefaultDetailTemplate),
                            parent->defaultDescription());
    m_defaults.setValue(QLatin1String(TemplateKeys::kDefaultDetailTemplateVariant),
                        variant.defaultDescription());
    if (m_hooks.refresh)
        m_hooks.refresh();
    // Sent last, so listeners that read the manager or the defaults find the new choice in both.
    emit templateChosen();
}

} // namespace cv::app

#include "moc_DetailsContextMenu.cpp"
