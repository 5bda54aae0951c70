#include "app/DocumentWindows.h"

#include "app/QuitThroughWindows.h"
#include "foundation/ProductNames.h"
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/frame/LoadingPanel.h"

#include <QApplication>
#include <QFileInfo>
#include <QMenuBar>

namespace cv::app
{

DocumentWindows::DocumentWindows(document::UserDefaults& defaults, mainwindow::LayoutSizes& sizes,
                                 FileCommands commands, std::function<bool()> foldersGrouped)
    : m_defaults(defaults)
    , m_sizes(sizes)
    , m_commands(std::move(commands))
    , m_foldersGrouped(std::move(foldersGrouped))
    , m_loadingPanel(new mainwindow::LoadingPanel)
{
}

DocumentWindows::~DocumentWindows()
{
    delete m_window;
    delete m_loadingPanel;
}

void DocumentWindows::showLoadingPanel(bool migrating)
{
    m_loadingPanel->showLoadingPanel(migrating);
}

void DocumentWindows::hideLoadingPanel()
{
    m_loadingPanel->hideLoadingPanel();
}

void DocumentWindows::showDocumentWindow(const QString& packagePath)
{
    if (!m_window) {
        m_window = new mainwindow::CBLayoutWindowController(m_defaults, m_sizes);
        m_window->setAttribute(Qt::WA_DeleteOnClose, false);
        addFileMenu(m_window->menuBar(), m_commands);
        connect(m_window, &mainwindow::CBLayoutWindowController::closeRequested, this, [this] {
            // A modal window over the database (an import, an export, a question) runs in a loop
            // of its own and holds on to the database's objects: closing under it would pull them
            // away. The request is refused, as the window's own close button is meanwhile.
            if (modalWindowOver(*m_window)) {
                QApplication::beep();
                return;
            }
            emit closeRequested();
        });
        m_window->setUp(m_foldersGrouped && m_foldersGrouped());
        if (m_binder)
            m_binder(*m_window);
    }
    m_window->setWindowTitle(QStringLiteral("%1 — %2").arg(
        QFileInfo(packagePath).completeBaseName(), ProductNames::applicationLongName()));
    m_window->setWindowFilePath(packagePath);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void DocumentWindows::terminateWindow()
{
    if (m_window)
        m_window->terminateApp();
}

void DocumentWindows::closeDocumentWindow()
{
    // The window stores its fractions as it goes.
    delete m_window;
}

} // namespace cv::app

#include "moc_DocumentWindows.cpp"
