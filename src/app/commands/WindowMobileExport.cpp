/*
 * Puts the mobile export into the File menu and runs it as a modal dialog. The constructor obtains
 * the action from the shared registry and sets its handler; a trigger then builds the device
 * discovery, the controller and the dialog as locals, so they exist only while the export is open.
 * The controller reads the main window's selection through a callback.
 */
#include "app/commands/WindowMobileExport.h"

#include "app/lifecycle/AppVersion.h"
#include "document/CBComicDocument.h"
#include "exchange/CBMobileExportWindowController.h"
#include "exchange/widgets/MobileExportDialog.h"
#include "foundation/AppFolders.h"
#include "mainwindow/list/SelectionController.h"
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/list/DocumentLists.h"
#include "mainwindow/widgets/menus/ActionRegistry.h"
#include "model/core/Object.h"
#include "platform/avahi/AvahiServiceDiscovery.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace cv::app
{

WindowMobileExport::WindowMobileExport(mainwindow::CBLayoutWindowController& window,
                                       Services services)
    : QObject(&window)
    , m_window(window)
    , m_services(services)
{
    const QString name = QString::fromLatin1(kActionName);
    m_action = m_services.actions.action(name, tr("Export to TAV Comics Mobile App..."));
    m_action->setObjectName(QStringLiteral("mobileExportAction"));
    // Set before the File menu is looked up, so the command has its handler even in a window
    // without that menu.
    m_services.actions.setHandler(name, [this](QAction*) { runMobileExport(); });
    // In the File menu, before Close: with the other commands that send the collection out.
    auto* file = window.menuBar()->findChild<QMenu*>(QStringLiteral("fileMenu"));
    if (!file)
        return;
    QAction* close = file->findChild<QAction*>(QStringLiteral("closeDocumentAction"));
    // Only a direct entry of the menu can be an insertion point; otherwise null makes Qt append
    // the action and the separator at the end.
    QAction* before = close && file->actions().contains(close) ? close : nullptr;
    file->insertAction(before, m_action);
    file->insertSeparator(before);
}

WindowMobileExport::~WindowMobileExport() = default;

void WindowMobileExport::runMobileExport()
{
    if (!m_services.document.context())
        return;
    // Declared before the controller, which uses it, and the controller before the dialog: locals
    // are destroyed in reverse, so the dialog goes first and the discovery last.
    platform::AvahiServiceDiscovery discovery;
    const AppVersion version = AppVersion::current();
    mainwindow::CBLayoutWindowController* window = &m_window;
    exchange::CBMobileExportWindowController controller(
        {m_services.document, m_services.defaults, m_services.registry, discovery,
         m_services.alerts, m_services.urlOpener,
         [window] {
             // Without lists the selection is empty, and rows that are no model objects are
             // skipped.
             std::vector<model::Object*> items;
             if (window->lists())
                 for (model::Reflectable* row : window->lists()->selection().selectedItems())
                     if (auto* item = dynamic_cast<model::Object*>(row))
                         items.push_back(item);
             return items;
         },
         AppFolders::applicationSupportDirectory(), AppFolders::proposedFolder(),
         version.majorNumber(), version.minorNumber(), version.buildNumber()});
    exchange::MobileExportDialog dialog(controller, m_services.registry, &m_window);
    controller.awakeFromNib();
    dialog.exec();
    // A build still running is cancelled; the controller waits for it before it goes.
}

} // namespace cv::app

#include "moc_WindowMobileExport.cpp"
