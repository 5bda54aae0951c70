#pragma once

#include "folders/SetEditorHosts.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QMenu;

namespace cv
{
class CBApplicationDelegate;
class PreferenceStore;
} // namespace cv

namespace cv::mainwindow
{
class ActionRegistry;
class CBLayoutWindowController;
} // namespace cv::mainwindow

namespace cv::app
{

// The View menu's "Older Set Editors": the column, sort-field and folder set editors of old,
// beside the field-set dialog of the status line's pull-downs. They edit the same stored sets;
// after one is confirmed the window shows the chosen set and its menus list the sets again. The
// window keeps it as a document part.
class WindowOlderSetEditors final : public QObject, private FolderPanelHost
{
    Q_OBJECT
public:
    struct Services {
        PreferenceStore& preferences;
        const CBApplicationDelegate& registry;
        mainwindow::ActionRegistry& actions;
        QMenu* viewMenu = nullptr;
        QString documentLocation;
        std::function<void()> saveDocument;
        std::function<void()> rebuildFolderSetMenus;
        std::function<void()> updateColumnSetMenu;
        std::function<void()> updateSortSetMenu;
    };

    static constexpr char kEditColumnSets[] = "olderColumnSetEditor";
    static constexpr char kEditSortFieldSets[] = "olderSortFieldSetEditor";
    static constexpr char kEditFolderSets[] = "olderFolderSetEditor";

    WindowOlderSetEditors(mainwindow::CBLayoutWindowController& window, Services services);
    ~WindowOlderSetEditors() override;

    QMenu* menu() const;

private:
    void editColumnSets();
    void editSortFieldSets();
    void editFolderSets();

    void saveDocument() override;
    void changeFolderGrouping(const QString& uuid) override;
    void updateCustomFoldersMenu() override;

    mainwindow::CBLayoutWindowController& m_window;
    Services m_services;
    QPointer<QMenu> m_menu;
};

} // namespace cv::app
