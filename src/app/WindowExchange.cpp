/*
 * Puts an Export submenu into the window's File menu and opens the XML export window when its
 * command runs. The menu item and its handler meet in the action registry under the same command
 * name: addFileMenus() asks for the action, routeCommands() then gives that name its handler. Each
 * run takes the document's context afresh.
 */
#include "app/WindowExchange.h"

#include "app/DocumentAdapters.h"
#include "app/WindowCommands.h"
#include "document/CBComicDocument.h"
#include "exchange/widgets/CBXMLExportWindowController.h"
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/list/DocumentLists.h"
#include "mainwindow/widgets/menus/ActionRegistry.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace cv::app
{

namespace
{

// The commands of this part, so that the registry forgets them with it.
constexpr const char* kCommands[] = {WindowExchange::kRunXMLExport};

} // namespace

WindowExchange::WindowExchange(mainwindow::CBLayoutWindowController& window,
                               WindowCommands& commands, Services services)
    : QObject(&window)
    , m_window(window)
    , m_commands(commands)
    , m_services(services)
{
    addFileMenus();
    routeCommands();
}

// The handler captures this object, so it is replaced by an empty one before the object goes.
// `commands` must still exist here, and a newly routed command also needs its entry in kCommands.
WindowExchange::~WindowExchange()
{
    mainwindow::ActionRegistry& registry = m_commands.registry();
    for (const char* name : kCommands)
        registry.setHandler(QLatin1String(name), {});
}

void WindowExchange::addFileMenus()
{
    // Without a File menu no submenu is made and both menu accessors return null; the command is
    // routed all the same.
    auto* file = m_window.menuBar()->findChild<QMenu*>(QStringLiteral("fileMenu"));
    if (!file)
        return;
    // findChild() also searches submenus, but an insertion point must be one of File's own
    // actions, hence the contains() checks. The print item is preferred, then the close item; with
    // neither, `before` is null and the insertions below append at the end.
    QAction* before = file->findChild<QAction*>(QStringLiteral("printListAction"));
    if (!before || !file->actions().contains(before))
        before = file->findChild<QAction*>(QStringLiteral("closeDocumentAction"));
    if (before && !file->actions().contains(before))
        before = nullptr;
    mainwindow::ActionRegistry& registry = m_commands.registry();
    m_import = new QMenu(tr("Import"), file);
    m_import->setObjectName(QStringLiteral("importMenu"));
    m_export = new QMenu(tr("Export"), file);
    m_export->setObjectName(QStringLiteral("exportMenu"));
    m_export->addAction(registry.action(QLatin1String(kRunXMLExport), tr("XML File...")));
    // Both insertions go directly before the same action, which gives the order Export, separator,
    // `before`.
    file->insertMenu(before, m_export);
    file->insertSeparator(before);
    // Menus without items stay out of the way until they have some.
    m_import->menuAction()->setVisible(!m_import->isEmpty());
}

void WindowExchange::routeCommands()
{
    mainwindow::ActionRegistry& registry = m_commands.registry();
    registry.setHandler(QLatin1String(kRunXMLExport), [this](QAction*) { runXMLExport(); });
}

void WindowExchange::runXMLExport()
{
    model::Context* context = m_services.document.context();
    // With no open context the command does nothing.
    if (!context)
        return;
    mainwindow::DocumentLists* lists = m_window.lists();
    exchange::XMLExportController::Services services{
        m_services.defaults, *context, m_services.registry, [lists] {
            // The selection is read when the export calls this, not when the window is made. The
            // short-lived port needs no working hooks, since selectedObjects() reads only the
            // list's selection and leaves out folder rows.
            if (!lists)
                return std::vector<model::Object*>{};
            return ListWindowPort(*lists, {[] { return nullptr; }, [] {}}).selectedObjects();
        }};
    // The window and its services are locals, so this relies on showModal() returning only when
    // the user has finished.
    exchange::CBXMLExportWindowController window(services, m_services.alerts, {}, &m_window);
    window.centerOnMainWindow();
    window.showModal();
}

} // namespace cv::app
