#include "app/commands/FileMenu.h"

#include "app/lifecycle/QuitThroughWindows.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

namespace cv::app
{

namespace
{

// Makes `action` run `command` once the key press or click that chose it has been handled. The
// commands open, replace or close the window that owns the menu: run at once, they would free the
// window while its menu is still inside the event. The application, not the menu, carries the call,
// so it runs even though the menu is gone by then.
void runAfterEvent(QAction* action, std::function<void()> command)
{
    if (!command)
        return;
    QObject::connect(action, &QAction::triggered, action, [command = std::move(command)] {
        QTimer::singleShot(0, QCoreApplication::instance(), command);
    });
}

void fillRecentMenu(QMenu* menu, const FileCommands& commands)
{
    menu->clear();
    const QStringList paths = commands.recentPaths();
    for (const QString& path : paths) {
        QAction* action = menu->addAction(QFileInfo(path).completeBaseName());
        action->setToolTip(path);
        action->setStatusTip(path);
        runAfterEvent(action, [open = commands.openRecent, path] { open(path); });
    }
    if (!paths.isEmpty())
        menu->addSeparator();
    QAction* clear = menu->addAction(QObject::tr("Clear Menu"));
    clear->setEnabled(!paths.isEmpty());
    runAfterEvent(clear, commands.clearRecent);
}

} // namespace

QMenu* addFileMenu(QMenuBar* bar, const FileCommands& commands)
{
    auto* menu = new QMenu(QObject::tr("&File"), bar);
    menu->setObjectName(QStringLiteral("fileMenu"));
    QAction* first = bar->actions().isEmpty() ? nullptr : bar->actions().constFirst();
    bar->insertMenu(first, menu);

    QAction* newAction = menu->addAction(QObject::tr("&New Collection…"));
    newAction->setShortcut(QKeySequence::New);
    newAction->setObjectName(QStringLiteral("newDocumentAction"));
    runAfterEvent(newAction, commands.newDocument);

    QAction* openAction = menu->addAction(QObject::tr("&Open Collection…"));
    openAction->setShortcut(QKeySequence::Open);
    openAction->setObjectName(QStringLiteral("openDocumentAction"));
    runAfterEvent(openAction, commands.openDocument);

    QMenu* recent = menu->addMenu(QObject::tr("Open &Recent"));
    recent->setObjectName(QStringLiteral("openRecentMenu"));
    QObject::connect(recent, &QMenu::aboutToShow, recent,
                     [recent, commands] { fillRecentMenu(recent, commands); });
    fillRecentMenu(recent, commands);

    menu->addSeparator();
    if (commands.closeDocument) {
        QAction* close = menu->addAction(QObject::tr("&Close"));
        close->setShortcut(QKeySequence::Close);
        close->setObjectName(QStringLiteral("closeDocumentAction"));
        runAfterEvent(close, commands.closeDocument);
    }
    QAction* quit = menu->addAction(QObject::tr("&Quit"));
    quit->setShortcuts(quitKeys());
    quit->setMenuRole(QAction::QuitRole);
    bindQuit(*quit, commands.quit);
    return menu;
}

} // namespace cv::app
