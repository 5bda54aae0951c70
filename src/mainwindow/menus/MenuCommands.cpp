/*
 * Carries out the set menus' choices in two stages: the chosen UUID goes into the application
 * preferences, then the window's hooks rebuild what depends on it. The rebuild hooks are not
 * handed the UUID, so the choice has to be stored before they run. Folder sets take the longer
 * path through changeFolderGrouping, which also drops the folder state remembered for the old
 * grouping. Two free functions at the end turn a folder key into the pick list to open.
 */
#include "mainwindow/menus/MenuCommands.h"

#include "folders/PreferenceStore.h"
#include "folders/SetPreferenceKeys.h"
#include "registry/CBApplicationDelegate.h"

#include <QDebug>

namespace cv::mainwindow
{

// The store is kept by reference and must outlive this object, while the hooks are moved in and
// owned here.
MenuCommands::MenuCommands(PreferenceStore& preferences, int treeType, MenuCommandHooks hooks)
    : m_preferences(preferences)
    , m_treeType(treeType)
    , m_hooks(std::move(hooks))
{
}

void MenuCommands::clearRememberedFolders()
{
    // The remembered folders belong to the old grouping and name folders the new one lacks.
    if (!m_hooks.removeDocumentPreference)
        return;
    // Both keys end in the tree type, so type 0 clears kPreferencesOutlineSelectedFolder_0 and
    // leaves the entries of other tree types alone.
    m_hooks.removeDocumentPreference(
        QStringLiteral("kPreferencesOutlineSelectedFolder_%1").arg(m_treeType));
    m_hooks.removeDocumentPreference(
        QStringLiteral("kPreferencesOutlineExpandedFolders_%1").arg(m_treeType));
}

// Expects a non-empty UUID and stores it unchecked; both callers in this class test for that
// first.
void MenuCommands::changeFolderGrouping(const QString& uuid)
{
    call(m_hooks.markCoverImagesForReload);
    m_preferences.setApplicationPreference(uuid,
                                           SetPreferenceKeys::currentFolderSetKey(m_treeType));
    // Has to come before reloadOutlineView, or the rebuilt tree could still find folders
    // remembered from the old grouping.
    clearRememberedFolders();
    call(m_hooks.saveLayout);
    if (m_hooks.autoShowFolders)
        m_hooks.autoShowFolders(true);
    call(m_hooks.reloadOutlineView);
}

void MenuCommands::noGrouping()
{
    qInfo().noquote() << "Clearing grouping";
    m_preferences.setApplicationPreference(QString(SetPreferenceKeys::kNoFolderGrouping),
                                           SetPreferenceKeys::currentFolderSetKey(m_treeType));
    clearRememberedFolders();
    call(m_hooks.saveLayout);
    if (m_hooks.autoShowFolders)
        m_hooks.autoShowFolders(false);
    call(m_hooks.reloadOutlineView);
}

void MenuCommands::folderGroupingCustomClicked(const QVariant& represented)
{
    call(m_hooks.folderGroupingSwitched);
    call(m_hooks.markCoverImagesForReload);
    const QString uuid = represented.toString();
    if (uuid.isEmpty())
        return;
    changeFolderGrouping(uuid);
    // Runs after the new UUID is stored, so that the rebuilt menus can tick the new set.
    call(m_hooks.rebuildFolderSetMenus);
}

void MenuCommands::showEditFolderGrouping()
{
    call(m_hooks.runFolderSetEditor);
    call(m_hooks.rebuildFolderSetMenus);
    // Asked for after the editor has closed, because its answer may differ from before. An empty
    // answer leaves the stored grouping as it was.
    const QString current =
        m_hooks.currentFolderSetUuid ? m_hooks.currentFolderSetUuid() : QString();
    if (!current.isEmpty())
        changeFolderGrouping(current);
}

void MenuCommands::columnSetClicked(const QVariant& represented)
{
    const QString uuid = represented.toString();
    if (uuid.isEmpty())
        return;
    m_preferences.setApplicationPreference(uuid, QString(SetPreferenceKeys::kCurrentColumnSet));
    call(m_hooks.rebuildColumns);
    call(m_hooks.rebuildColumnSetMenu);
}

void MenuCommands::sortColumnSetClicked(const QVariant& represented)
{
    call(m_hooks.markCoverImagesForReload);
    const QString uuid = represented.toString();
    if (uuid.isEmpty())
        return;
    m_preferences.setApplicationPreference(uuid, QString(SetPreferenceKeys::kCurrentSortFieldSet));
    call(m_hooks.sortFieldDidChange);
    call(m_hooks.rebuildSortSetMenu);
    call(m_hooks.updateCollectionView);
}

QString pickListToManage(const CBApplicationDelegate& registry, const QString& folderKey)
{
    const CBFolderMetadata record = registry.folderMetadataForKey(folderKey);
    // A record equal to a default-constructed one counts as not found.
    return record == CBFolderMetadata{} ? folderKey : record.metadataKey;
}

QString pickListToEdit(const CBApplicationDelegate& registry, const QString& folderKey)
{
    const CBFolderMetadata record = registry.folderMetadataForKey(folderKey);
    if (record == CBFolderMetadata{})
        return folderKey;
    return record.editLookupKey.isEmpty() ? record.metadataKey : record.editLookupKey;
}

} // namespace cv::mainwindow
