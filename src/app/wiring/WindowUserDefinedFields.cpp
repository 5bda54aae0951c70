#include "app/wiring/WindowUserDefinedFields.h"

#include "document/CBComicDocument.h"
#include "mainwindow/list/ItemListController.h"
#include "mainwindow/list/SelectionController.h"
#include "mainwindow/menus/MainMenuLayout.h"
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/list/DocumentLists.h"
#include "mainwindow/widgets/menus/ActionRegistry.h"
#include "model/store/Context.h"
#include "registry/CBApplicationDelegate.h"
#include "userfields/CBUserDefinedFieldsController.h"
#include "userfields/widgets/CBUserDefinedFieldsWindowController.h"

#include <QPointer>

namespace cv::app
{

WindowUserDefinedFields::WindowUserDefinedFields(mainwindow::CBLayoutWindowController& window,
                                                 Services services)
    : QObject(nullptr)
    , m_window(window)
    , m_services(std::move(services))
{
    m_services.actions.setHandler(
        QLatin1String(mainwindow::MainMenuCommands::kManageUserDefinedFields),
        [this](QAction*) { manageUserDefinedFields(); });
    // The window's columns, sorting and folders are first made with the fields the database was
    // read with; they are made again only when the start-up step changed those fields (an older
    // database's fields converted). Building them twice sorted a large list twice before the
    // window first showed it.
    const QPointer<WindowUserDefinedFields> self(this);
    document::CBComicDocument* document = &m_services.document;
    m_services.document.setReadyHandler([self, document] {
        if (self && document->userDefinedFieldsChangedWhileStarting())
            self->rebuildKeepingSelection();
    });
}

WindowUserDefinedFields::~WindowUserDefinedFields() = default;

void WindowUserDefinedFields::manageUserDefinedFields()
{
    model::Context* context = m_services.document.context();
    if (!context)
        return;
    runWindow(*context);
    rebuildKeepingSelection();
}

void WindowUserDefinedFields::runWindow(model::Context& context)
{
    userfields::CBUserDefinedFieldsController::Setup setup{
        context, m_services.document.userDefinedFields(), m_services.alerts, m_services.defaults,
        m_services.preferences};
    setup.tables = &m_services.registry;
    setup.itemName = m_services.registry.collectibleEntityName();
    setup.saveDocument = [this] {
        if (m_services.saveChanges)
            m_services.saveChanges();
        return !m_services.document.context() || !m_services.document.context()->hasChanges();
    };
    // The questions with a "Do not show this message again" box open over the fields window.
    QPointer<QWidget> asking = &m_window;
    setup.askWithCheckbox = [&asking](const QString& title, const QString& message) {
        return userfields::CBUserDefinedFieldsWindowController::askWithCheckbox(asking, title,
                                                                                message);
    };
    userfields::CBUserDefinedFieldsController controller(setup);
    userfields::CBUserDefinedFieldsWindowController dialog(controller, m_services.defaults,
                                                           &m_window);
    asking = &dialog;
    dialog.centerOnMainWindow();
    dialog.showModal();
}

void WindowUserDefinedFields::rebuildKeepingSelection()
{
    mainwindow::DocumentLists* lists = m_window.lists();
    std::optional<mainwindow::SelectionController::Snapshot> kept;
    if (lists)
        kept = lists->selection().snapshot();
    rebuildWindow();
    if (lists && kept)
        lists->selection().restore(*kept);
}

void WindowUserDefinedFields::rebuildWindow()
{
    if (mainwindow::DocumentLists* lists = m_window.lists()) {
        lists->reloadOutlineView();
        lists->list().rebuildColumns(lists->countersShown());
        // A sort-field set that sorts the list may have lost a removed field: it sorts again.
        // Any other order (a clicked header, a collector's order) is the list's still; this runs
        // on every opening, which must not turn it into a sort-field set's.
        if (lists->list().sorting().sortsBySortFieldSet())
            lists->list().sortFieldDidChange();
    }
    if (m_services.refreshDetails)
        m_services.refreshDetails();
    if (m_services.rebuildMenus)
        m_services.rebuildMenus();
}

} // namespace cv::app

#include "moc_WindowUserDefinedFields.cpp"
