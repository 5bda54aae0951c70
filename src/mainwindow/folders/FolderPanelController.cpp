#include "mainwindow/folders/FolderPanelController.h"

#include "document/PreferenceStores.h"
#include "folders/FolderEnvironment.h"
#include "foundation/CBDebugger.h"
#include "mainwindow/list/ListKeys.h"
#include "mainwindow/status/StatusLineController.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>

#include <optional>

namespace cv::mainwindow
{

FolderPanelController::FolderPanelController(model::ObjectContext& context,
                                             FolderEnvironment& environment,
                                             document::PreferenceStores& preferences,
                                             StructureSource structure, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_environment(environment)
    , m_preferences(preferences)
    , m_structure(std::move(structure))
{
}

FolderPanelController::~FolderPanelController()
{
    // The model lets go of the tree before the tree goes.
    m_model.setRoot(nullptr);
}

QString FolderPanelController::selectedKey() const
{
    return QString::fromLatin1(ListKeys::kOutlineSelectedFolder).arg(m_treeType);
}

QString FolderPanelController::expandedKey() const
{
    return QString::fromLatin1(ListKeys::kOutlineExpandedFolders).arg(m_treeType);
}

QString FolderPanelController::searchText() const
{
    return m_environment.applicationPreference(QLatin1String(kPreferencesSearchString)).toString();
}

std::unique_ptr<CBFolder> FolderPanelController::treeFor(const QString& search,
                                                        const QStringList& structure)
{
    // A rebuild with the same search text comes from a change of the collection, the grouping
    // or another filter, which the tree kept from before the search does not show.
    if (search == m_treeSearch)
        m_treeBeforeSearch.reset();
    if (search.isEmpty() && m_treeBeforeSearch) {
        // The alphabet bar showed the letters of what the search found.
        m_environment.setAlphabetBarCollectibles(m_treeBeforeSearch->allRootItems());
        return std::move(m_treeBeforeSearch);
    }
    // Building the whole collection's tree again when the search is cleared is what the user
    // waits for most; the one shown before the search holds the same folders and items.
    if (m_treeSearch.isEmpty() && !search.isEmpty())
        m_treeBeforeSearch = std::move(m_tree);
    return CBFolder::newOrderedFolder(m_context, m_environment, structure, true, false);
}

QStringList FolderPanelController::storedExpandedFolders() const
{
    return m_preferences.preferenceForKey(expandedKey()).toStringList();
}

void FolderPanelController::reloadOutlineView()
{
    std::optional<LoadingSpinnerUse> spinner;
    if (m_statusLine)
        spinner.emplace(*m_statusLine);
    const QStringList structure = m_structure ? m_structure() : QStringList();
    CV_DEBUG(QStringLiteral("Structure: %1").arg(structure.join(u", ")));
    m_current = nullptr;
    QElapsedTimer timer;
    timer.start();
    emit treeAboutToBeRebuilt();
    m_model.setRoot(nullptr);
    const QString search = searchText();
    m_tree = treeFor(search, structure);
    m_treeSearch = search;
    m_model.setCountersShown(
        m_environment.userDefault(QLatin1String(kPreferencesCounterInTreeFolders)).toInt() != 0);
    m_model.setRoot(m_tree.get());
    CV_DEBUG(QStringLiteral("Generating folder took: %1 seconds")
                 .arg(double(timer.nsecsElapsed()) / 1e9, 0, 'f', 5));
    emit treeRebuilt();
    // The restore runs once the event that asked for the rebuild has finished.
    QTimer::singleShot(0, this, &FolderPanelController::outlineViewDidReload);
}

void FolderPanelController::outlineViewDidReload()
{
    if (!m_tree || !m_view)
        return;
    const QVariant storedSelection = m_preferences.preferenceForKey(selectedKey());
    m_restoring = true;
    for (const QString& identifier : storedExpandedFolders()) {
        const QModelIndex index = m_model.indexForIdentifier(identifier);
        if (index.isValid()) {
            CV_DEBUG(QStringLiteral("Expanding: %1").arg(identifier));
            m_view->expandFolder(index);
        } else {
            CV_DEBUG(QStringLiteral("Can't expand: %1").arg(identifier));
        }
    }
    if (storedSelection.isValid()) {
        const QModelIndex index = m_model.indexForIdentifier(storedSelection.toString());
        if (index.isValid())
            m_view->selectFolder(index);
    } else {
        m_view->selectFolder(m_model.index(0, 0));
    }
    // A deleted value's folder is gone: the root stands in for it.
    if (!m_view->selectedFolder().isValid())
        m_view->selectFolder(m_model.index(0, 0));
    // The handler runs once, whether or not the selection changed.
    m_restoring = false;
    sourceListSelectionDidChange();
    if (m_shouldRestoreVisibleRect) {
        const QString rect =
            m_preferences
                .applicationPreferenceForKey(QString::fromLatin1(ListKeys::kOutlineViewVisibleRect))
                .toString();
        if (!rect.isEmpty())
            m_view->scrollToRectText(rect);
        m_shouldRestoreVisibleRect = false;
    }
}

void FolderPanelController::sourceListSelectionDidChange()
{
    if (!m_view || m_restoring)
        return;
    const QModelIndex index = m_view->selectedFolder();
    CBFolder* folder = m_model.folderAt(index);
    if (!folder)
        return;
    std::optional<LoadingSpinnerUse> spinner;
    if (m_statusLine)
        spinner.emplace(*m_statusLine);
    m_model.fetchFolder(index);
    // Built folders are ordered by sort name; once chosen they show in display-name order.
    m_model.resortFolder(
        index, m_environment.userDefault(QLatin1String(kPreferencesFoldersAsc)).toInt() != 0);
    m_folderIdentifier = folder->identifier();
    m_current = folder;
    m_preferences.setPreference(m_folderIdentifier, selectedKey());
    emit folderSelected(folder, contentFor(*folder));
    emit pathCellsChanged(folder->pathCells());
    m_isStartingUp = false;
}

model::ObjectList FolderPanelController::contentFor(const CBFolder& folder) const
{
    if (!m_twoPanel || folder.isLeaf() || folder.childFolders().empty())
        return folder.rootItems();
    model::ObjectList folders;
    folders.reserve(qsizetype(folder.childFolders().size()));
    for (const std::unique_ptr<CBFolder>& child : folder.childFolders())
        folders.push_back(child.get());
    return folders;
}

void FolderPanelController::folderWillExpand(const QModelIndex& index)
{
    m_model.fetchFolder(index);
}

void FolderPanelController::folderDidExpand(const QModelIndex& index)
{
    const CBFolder* folder = m_model.folderAt(index);
    // The root is a heading that is always open, not a folder the user opened.
    if (!folder || m_restoring || !folder->parentFolder())
        return;
    QStringList expanded = storedExpandedFolders();
    const QString identifier = folder->identifier();
    if (expanded.contains(identifier))
        return;
    expanded.push_back(identifier);
    m_preferences.setPreference(expanded, expandedKey());
}

void FolderPanelController::folderDidCollapse(const QModelIndex& index)
{
    const CBFolder* folder = m_model.folderAt(index);
    const QVariant stored = m_preferences.preferenceForKey(expandedKey());
    if (!folder || !stored.isValid())
        return;
    QStringList expanded = stored.toStringList();
    if (expanded.removeAll(folder->identifier()) > 0)
        m_preferences.setPreference(expanded, expandedKey());
}

void FolderPanelController::didClickOnPathCell(const QString& url)
{
    if (!m_view)
        return;
    const QString identifier = QUrl::fromPercentEncoding(url.section(u'/', -1).toUtf8());
    const QModelIndex index = m_model.indexForIdentifier(identifier);
    if (!index.isValid())
        return;
    m_view->selectFolder(index);
}

void FolderPanelController::selectFolder(const CBFolder* folder)
{
    if (!m_view || !folder)
        return;
    const QModelIndex index = m_model.indexForIdentifier(folder->identifier());
    if (index.isValid())
        m_view->selectFolder(index);
}

} // namespace cv::mainwindow

#include "moc_FolderPanelController.cpp"
