#pragma once

#include "mainwindow/menus/ContextMenuValidation.h"
#include "mainwindow/menus/FolderSetMenus.h"

#include <QObject>

class QMenu;
class QPoint;

namespace cv
{
class Alerts;
class CBApplicationDelegate;
class PreferenceStore;
} // namespace cv

namespace cv::mainwindow
{
class CBLayoutWindowController;
}

namespace cv::app
{

class WindowCommands;
class WindowCoverViews;
class WindowDetails;

// The context menus of a document window: the item list's (also opened from the thumbnails,
// the cover flow and the shelf) and the folder panel's. A right click first selects what is
// under the pointer, unless that is already part of the selection; the menu then opens,
// validated by the window's menu rules for what the active item view has selected, and its
// items run the registry's commands by name. Made after the window's commands, covers and
// details; the window keeps it as a document part.
class WindowContextMenus final : public QObject
{
    Q_OBJECT
public:
    struct Services {
        WindowCommands& commands;
        WindowCoverViews& covers;
        WindowDetails& details;
        // The application preferences, where the current folder set is stored.
        PreferenceStore& preferences;
        const CBApplicationDelegate& registry;
        Alerts& alerts;
    };

    // Every reference must outlive this object.
    WindowContextMenus(mainwindow::CBLayoutWindowController& window, Services services);
    ~WindowContextMenus() override;

    QMenu* tableMenu() const;
    QMenu* folderMenu() const;

    // Opens the item list's context menu at `globalPos` for the current selection.
    void popupTableMenu(const QPoint& globalPos);
    // Opens the folder panel's context menu at `globalPos` for the panel's selected folder.
    void popupFolderMenu(const QPoint& globalPos);

    // What the menu rules read now: the active view's selection, the list's own selection and
    // the charted field.
    mainwindow::ContextMenuSelection selection() const;

private:
    void connectViews();
    void routeCommands();
    // The list's menu shows the pick-list items of a folder row in the two-panel layouts.
    void listSelectionChanged();
    mainwindow::FolderMenuRow listRow() const;
    QStringList folderStructure() const;
    // One row, chosen at random, among the rows beside the last selected one.
    void selectRandom();

    mainwindow::CBLayoutWindowController& m_window;
    Services m_services;
};

} // namespace cv::app
