#pragma once

#include <QString>
#include <QVariant>

#include <functional>

namespace cv
{
class CBApplicationDelegate;
class PreferenceStore;
} // namespace cv

namespace cv::mainwindow
{

// What the set commands ask of the window once a choice is stored. Each hook may be left empty.
struct MenuCommandHooks {
    // The cover views read their images again at their next update.
    std::function<void()> markCoverImagesForReload;
    // A document (per-database) preference is removed.
    std::function<void(const QString& key)> removeDocumentPreference;
    std::function<void()> saveLayout;
    // Shows or hides the folder panel.
    std::function<void(bool show)> autoShowFolders;
    // Rebuilds the folder tree.
    std::function<void()> reloadOutlineView;
    // The user picked a grouping from the menu: the alphabet bar forgets its folder and the next
    // switch to the cover views reloads them.
    std::function<void()> folderGroupingSwitched;
    std::function<void()> rebuildFolderSetMenus;
    // The list takes the columns of the current column set.
    std::function<void()> rebuildColumns;
    std::function<void()> rebuildColumnSetMenu;
    // The list sorts by the current sort set.
    std::function<void()> sortFieldDidChange;
    std::function<void()> rebuildSortSetMenu;
    std::function<void()> updateCollectionView;
    // Runs the folder-set editor modally.
    std::function<void()> runFolderSetEditor;
    // The UUID of the current folder set after the editor ran; empty when there is none.
    std::function<QString()> currentFolderSetUuid;
};

// The clicks of the folder-set, column-set and sort-set menus: each stores the choice in the
// application preferences and has the window rebuild what depends on it.
class MenuCommands
{
public:
    // `treeType` picks the key suffix of the current folder set (0: the folder panel).
    MenuCommands(PreferenceStore& preferences, int treeType, MenuCommandHooks hooks);

    // Groups by the folder set with `uuid`: the panel's remembered selection and expansion are
    // dropped, the panel shows and is rebuilt.
    void changeFolderGrouping(const QString& uuid);
    // Switches grouping off: "0" is stored and the folder panel hides.
    void noGrouping();
    // A folder-set item: `represented` is the set's UUID; an item without one only marks the
    // switch.
    void folderGroupingCustomClicked(const QVariant& represented);
    // "Select Folder Fields": runs the editor, rebuilds the menus and applies the current set
    // again, since the editor may have changed its levels.
    void showEditFolderGrouping();
    // A column-set item; without a represented UUID nothing happens.
    void columnSetClicked(const QVariant& represented);
    // A sort-set item; the covers are marked for reload in any case.
    void sortColumnSetClicked(const QVariant& represented);

private:
    void clearRememberedFolders();
    static void call(const std::function<void()>& hook)
    {
        if (hook)
            hook();
    }

    PreferenceStore& m_preferences;
    int m_treeType;
    MenuCommandHooks m_hooks;
};

// The pick list the folder row's "Manage" item opens for a folder key: the folder record's
// metadata key, or the key itself when the registry has no record for it.
QString pickListToManage(const CBApplicationDelegate& registry, const QString& folderKey);
// The pick list the "Edit" item opens: the record's edit list when it names one, else as above.
QString pickListToEdit(const CBApplicationDelegate& registry, const QString& folderKey);

} // namespace cv::mainwindow
