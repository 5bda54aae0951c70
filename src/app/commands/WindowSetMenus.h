#pragma once

#include "document/MenuValidation.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QAction;

namespace cv
{
class CBApplicationDelegate;
class PreferenceStore;
} // namespace cv

namespace cv::mainwindow
{
class ActionRegistry;
class CBLayoutWindowController;
class MenuCommands;
class WindowMenus;
} // namespace cv::mainwindow

namespace cv::app
{

class WindowDetails;

// The column-set, sort-set and statistics pull-downs of a document window's status line: each
// lists what is stored (or, for the statistics, what can be charted), ticks the current choice
// and is titled with it. Choosing a column set rebuilds the list's columns, a sort set re-sorts
// the list, both stored as the current set; a statistics field is charted in the detail area,
// whose Statistics tab shows its pull-down. The editors of the two kinds of set open from the
// pull-downs' last items. Made once the window's commands and details exist; the window keeps it
// as a document part, and it goes before them.
class WindowSetMenus final : public QObject
{
    Q_OBJECT
public:
    struct Services {
        mainwindow::WindowMenus& menus;
        mainwindow::ActionRegistry& registry;
        // The application preferences, where the current sets are stored.
        PreferenceStore& preferences;
        const CBApplicationDelegate& fields;
        // The detail area, whose statistics the statistics pull-down chooses.
        WindowDetails& details;
        // Rebuilds the folder-set menus from the stored sets.
        std::function<void()> rebuildFolderSetMenus;
    };

    // Every reference must outlive this object.
    WindowSetMenus(mainwindow::CBLayoutWindowController& window, Services services);
    ~WindowSetMenus() override;

    // Rebuilds the column-set and sort-set pull-downs from the stored sets.
    void updateCustomColumnFieldsMenu();
    void updateCustomSortMenu();
    // Rebuilds the statistics pull-down from the fields that can be charted.
    void updateStatisticsMenu();

private:
    void routeCommands();
    void placeButtons();
    // The list's columns of the current column set, its selection kept.
    void rebuildColumns(bool reapplyStoredSort);
    void sortFieldDidChange();
    void editTableColumns();
    void showSortFieldEditor();
    void statisticsFolderButtonDidClick(const QAction* item);
    void updateStatisticsTitle();
    void showStatisticsButton();
    void folderSelectionChanged();

    mainwindow::CBLayoutWindowController& m_window;
    Services m_services;
    std::unique_ptr<mainwindow::MenuCommands> m_commands;
};

} // namespace cv::app
