#include "app/session/DocumentWindows.h"

#include "app/lifecycle/QuitThroughWindows.h"
#include "foundation/ProductNames.h"
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/frame/LoadingPanel.h"

#include <QApplication>
#include <QFileInfo>
#include <QMenuBar>

namespace cv::app
{

namespace
{

// Menus, completer lists and tooltips are top-level widgets too, but no window of their own.
bool isPassing(const QWidget& top)
{
    const Qt::WindowType type = top.windowType();
    return type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen ||
           type == Qt::Desktop;
}

bool isOwnedBy(const QWidget& top, const QWidget& window)
{
    for (const QWidget* owner = top.parentWidget(); owner; owner = owner->parentWidget())
        if (owner == &window)
            return true;
    return false;
}

} // namespace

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
            // A window of the database (an import, an export, a question, the edit window) holds
            // on to its objects, and a modal one runs a loop of its own: closing under it would
            // pull them away. The request is refused, as the window's own close button is
            // meanwhile.
            if (!openWindowOfDocument().isEmpty()) {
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

QString DocumentWindows::openWindowOfDocument() const
{
    if (!m_window)
        return {};
    for (const QWidget* top : QApplication::topLevelWidgets()) {
        if (top == m_window || top == m_loadingPanel || !top->isVisible() || isPassing(*top))
            continue;
        // A modal window without an owner stands over every window, the database's too.
        if (!top->isModal() && !isOwnedBy(*top, *m_window))
            continue;
        QString title = top->windowTitle();
        title.remove(QLatin1String("[*]"));
        title = title.trimmed();
        return title.isEmpty() ? tr("Untitled") : title;
    }
    return {};
}

void DocumentWindows::closeDocumentWindow()
{
    // The window stores its fractions as it goes.
    delete m_window;
}

} // namespace cv::app

#include "moc_DocumentWindows.cpp"
