/*
 * Builds the File menu at the left end of a menu bar and connects its entries to the callbacks in
 * the given commands. The list of recent databases is rebuilt each time its submenu is about to
 * open, so it follows changes made elsewhere without being told.
 */
#include "app/FileMenu.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

namespace cv::app
{

namespace
{

void fillRecentMenu(QMenu* menu, const FileCommands& commands)
{
    // Clearing deletes the menu's own actions and with them their connections, so repeated filling
    // does not pile up entries.
    menu->clear();
    const QStringList paths = commands.recentPaths();
    for (const QString& path : paths) {
        QAction* action = menu->addAction(QFileInfo(path).completeBaseName());
        action->setToolTip(path);
        action->setStatusTip(path);
        // Callback and path are copied into the lambda, since it runs long after this function has
        // returned.
        QObject::connect(action, &QAction::triggered, menu,
                         [open = commands.openRecent, path] { open(path); });
    }
    if (!paths.isEmpty())
        menu->addSeparator();
    QAction* clear = menu->addAction(QObject::tr("Clear Menu"));
    clear->setEnabled(!paths.isEmpty());
    QObject::connect(clear, &QAction::triggered, menu, commands.clearRecent);
}

} // namespace

QMenu* addFileMenu(QMenuBar* bar, const FileCommands& commands)
{
    auto* menu = new QMenu(QObject::tr("&File"), bar);
    // Inserting before the first action puts the menu leftmost; on an empty bar the null pointer
    // makes it append instead.
    QAction* first = bar->actions().isEmpty() ? nullptr : bar->actions().constFirst();
    bar->insertMenu(first, menu);

    QAction* newAction = menu->addAction(QObject::tr("&New Collection…"));
    newAction->setShortcut(QKeySequence::New);
    QObject::connect(newAction, &QAction::triggered, menu, commands.newDocument);

    QAction* openAction = menu->addAction(QObject::tr("&Open Collection…"));
    openAction->setShortcut(QKeySequence::Open);
    QObject::connect(openAction, &QAction::triggered, menu, commands.openDocument);

    QMenu* recent = menu->addMenu(QObject::tr("Open &Recent"));
    // The commands are captured by value because the caller's reference may be gone when the
    // submenu opens.
    QObject::connect(recent, &QMenu::aboutToShow, recent,
                     [recent, commands] { fillRecentMenu(recent, commands); });
    fillRecentMenu(recent, commands);

    menu->addSeparator();
    // Close is optional: without a callback the entry is left out.
    if (commands.closeDocument) {
        QAction* close = menu->addAction(QObject::tr("&Close"));
        close->setShortcut(QKeySequence::Close);
        QObject::connect(close, &QAction::triggered, menu, commands.closeDocument);
    }
    QAction* quit = menu->addAction(QObject::tr("&Quit"));
    quit->setShortcut(QKeySequence::Quit);
    // On macOS this role moves the entry to the application menu.
    quit->setMenuRole(QAction::QuitRole);
    QObject::connect(quit, &QAction::triggered, menu, commands.quit);
    return menu;
}

} // namespace cv::app
