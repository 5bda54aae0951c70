// The document window's older sync window, made with the window's services.

#include "app/commands/WindowCommands.h"
#include "app/wiring/WindowAddWindow.h"
#include "document/CBComicDocument.h"
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/list/DocumentLists.h"

namespace cv::app
{

void WindowCommands::makeOlderSync()
{
    m_nimboraAccount = std::make_unique<StoredNimboraAccount>(m_services.defaults, m_secrets);
    m_olderSync = std::make_unique<OlderSyncReconciliation>(OlderSyncReconciliation::Services{
        m_services.document,
        m_services.defaults,
        m_services.registry,
        m_services.alerts,
        m_services.urlOpener,
        *m_nimboraAccount,
        [this]() -> OnlineEnvironment* {
            return m_addWindow ? &m_addWindow->environment() : nullptr;
        },
        {},
        [this] {
            // Items the download removed must leave the list before it paints again.
            m_window.lists()->reloadOutlineView();
            if (m_services.details.refreshDetails)
                m_services.details.refreshDetails();
        },
        &m_window,
        [this] {
            // What the user confirms there is read by the refresh queries that follow.
            if (m_onlineItems)
                m_onlineItems->runUpdateSettings();
        }});
}

} // namespace cv::app
