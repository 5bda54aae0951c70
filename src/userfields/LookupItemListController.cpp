/*
 * Drives the pick-list editing window: it sorts the list keys into favourites and others, shows
 * the values of one chosen list in a table, and tracks which rows are selected. open() fills both
 * key lists, loads a list through reloadMainTableWithFolderKey() and then applies whatever the
 * caller asked to edit. The key of the shown list lives in the user defaults rather than in a
 * member, so lastList() is the state that choosing, reloading and restoring a list share. Table
 * rows are proxies owned by the table, while the selection holds plain pointers to them. close()
 * ends any panel or edit mode first and then stores the layout, sort and favourites.
 */
#include "userfields/LookupItemListController.h"

#include "document/DocumentUndoStack.h"
#include "document/PreferenceStores.h"
#include "document/UserDefaults.h"
#include "foundation/CBDebugger.h"
#include "model/entities/CBItem.h"
#include "model/store/Context.h"
#include "registry/CBApplicationDelegate.h"
#include "userfields/PickListKeys.h"

#include <algorithm>
#include <utility>

namespace cv::userfields
{
namespace
{

// The first three are keys in the user defaults; kFavorites belongs to the application
// preferences, a separate store, and is read in open() and written in close().
const QString kLastOpened = QStringLiteral("kPreferencesLastOpenedEditLookup");
const QString kSortKey = QStringLiteral("kPreferencesLastOpenedEditLookupSortKey");
const QString kSortOrder = QStringLiteral("kPreferencesLastOpenedEditLookupSortKeyOrder");
const QString kFavorites = QStringLiteral("kPreferencesLookupListFavorites");

} // namespace

LookupItemListController::LookupItemListController(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

LookupItemListController::~LookupItemListController()
{
    // A window closed with a panel open leaves no undo group open and registration as it was.
    if (m_panelUndoOpen)
        endPanelUndo(false);
}

// The key holds the column's position only, so column 2 gives "lookuplistcolumn_2" whichever list
// is shown, and all lists share their widths.
QString LookupItemListController::settingsColumnKey(int column)
{
    return QStringLiteral("lookuplistcolumn_%1").arg(column);
}

std::optional<int> LookupItemListController::storedColumnWidth(int column) const
{
    const QVariant stored = m_services.defaults.value(settingsColumnKey(column));
    // No value means the width was never stored, which a caller can tell apart from a stored 0.
    if (!stored.isValid())
        return std::nullopt;
    return stored.toInt();
}

QString LookupItemListController::lastList() const
{
    return m_services.defaults.stringValue(kLastOpened);
}

void LookupItemListController::storeLastList(const QString& key)
{
    m_services.defaults.setValue(kLastOpened, key);
}

QString LookupItemListController::listName(const QString& key) const
{
    return PickListKeys::listName(m_services.registry, key);
}

CBEditLookupMetadata LookupItemListController::currentRow() const
{
    return PickListKeys::resolve(m_services.registry, lastList());
}

QString LookupItemListController::currentMetaKey() const
{
    return PickListKeys::metaKeyOf(lastList());
}

void LookupItemListController::open()
{
    // With no list remembered, the first editable one is taken; if there is none either, the key
    // stays empty and the reload below ends in its null-row branch.
    if (lastList().isEmpty()) {
        const QStringList editable = m_services.registry.editableLookupItems();
        if (!editable.isEmpty())
            storeLastList(editable.first());
    }
    m_nextPrevEnabled = true;
    m_itemTextsStale = false;

    const QVariant stored = m_services.preferences.applicationPreferenceForKey(kFavorites);
    // Only a real list counts as favourites: toStringList() would also turn a single stored string
    // into a one-element list.
    const bool isArray =
        stored.typeId() == QMetaType::QVariantList || stored.typeId() == QMetaType::QStringList;
    const QStringList favourites = isArray ? stored.toStringList() : QStringList();
    m_mainFields.clear();
    m_otherFields.clear();
    const QStringList keys =
        m_services.registry.editLookupItems() + m_services.registry.udfEditLookupItems();
    for (const QString& key : keys)
        (favourites.contains(key) ? m_mainFields : m_otherFields).append(key);
    // The user sees field names: a user-defined list sorts by its name.
    const auto byName = [this](const QString& a, const QString& b) {
        return listName(a).compare(listName(b), Qt::CaseInsensitive) < 0;
    };
    std::sort(m_mainFields.begin(), m_mainFields.end(), byName);
    std::sort(m_otherFields.begin(), m_otherFields.end(), byName);

    // A requested category wins over the remembered list once; it is cleared so that the next
    // open() goes back to lastList().
    if (!m_loadCategory.isEmpty()) {
        reloadMainTableWithFolderKey(m_loadCategory);
        m_loadCategory.clear();
    } else {
        reloadMainTableWithFolderKey(lastList());
    }
    // Must follow the reload, because it looks for its rows in the table that the reload has just
    // filled.
    openOnGivenValues();
    emit listsChanged();
    restoreFieldSelection();
}

void LookupItemListController::openOnGivenValues()
{
    bool openPanel = false;
    if (m_lookupItemToEdit) {
        // A value that isn't in the loaded list has no proxy, so nothing gets selected and no
        // panel is asked for here.
        if (CBProxyLookupListItem* proxy = m_table.proxyOf(m_lookupItemToEdit)) {
            selectOnly(proxy);
            openPanel = m_selection.size() == 1;
        }
        m_lookupItemToEdit = nullptr;
    }
    if (!m_displayNameOfItemToEdit.isEmpty()) {
        // Each match in turn replaces the selection: the last one stays selected.
        for (CBProxyLookupListItem* proxy : m_table.arranged()) {
            if (proxy->item().valueForKey(u"DisplayName").toString() == m_displayNameOfItemToEdit)
                selectOnly(proxy);
        }
        openPanel = openPanel || m_selection.size() == 1;
    }
    // The panel opens 50 ms later through the scheduler, after open() has sent its signals, and
    // works on whatever is selected by then.
    if (openPanel) {
        m_openTimer = m_services.scheduler.singleShot(std::chrono::milliseconds(50),
                                                      [this] { openPanelWithCurrentSelection(); });
    }
}

void LookupItemListController::restoreFieldSelection()
{
    selectFieldFromKey(lastList());
}

// Differs from the order open() gives, which compares the names shown to the user.
void LookupItemListController::sortLists()
{
    // After a drag the keys themselves decide the order (user-defined keys too).
    const auto byKey = [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    };
    std::sort(m_mainFields.begin(), m_mainFields.end(), byKey);
    std::sort(m_otherFields.begin(), m_otherFields.end(), byKey);
}

void LookupItemListController::moveLists(bool fromFavourites, const QList<int>& rows)
{
    QStringList& source = fromFavourites ? m_mainFields : m_otherFields;
    QStringList& destination = fromFavourites ? m_otherFields : m_mainFields;
    // The keys are collected before any is removed, since each removal shifts the rows behind it:
    // with rows 0 and 1 of A, B, C, taking out A first would make row 1 mean C. Rows out of range
    // are skipped. The new split stays in memory until close() stores it.
    QStringList moved;
    for (int row : rows) {
        if (row >= 0 && row < source.size())
            moved.append(source.at(row));
    }
    for (const QString& key : moved) {
        source.removeOne(key);
        destination.append(key);
    }
    sortLists();
    emit listsChanged();
    restoreFieldSelection();
}

// A key that doesn't resolve is treated as the empty key. The table is reloaded only if the result
// differs from lastList(); otherwise the current rows and selection stay, which lets
// restoreFieldSelection() call this without a new fetch.
void LookupItemListController::selectFieldFromKey(const QString& key)
{
    QString resolvedKey = key;
    const CBEditLookupMetadata row = PickListKeys::resolve(m_services.registry, key);
    if (CBEditLookupMetadataIsNull(row))
        resolvedKey.clear();
    else
        m_listLabel = QStringLiteral("%1 List").arg(listName(key));
    if (resolvedKey == lastList()) {
        emit shownListChanged();
        return;
    }
    storeLastList(resolvedKey);
    reloadMainTableWithFolderKey(resolvedKey);
}

void LookupItemListController::reloadMainTableWithFolderKey(const QString& key)
{
    const CBEditLookupMetadata row = PickListKeys::resolve(m_services.registry, key);
    if (CBEditLookupMetadataIsNull(row)) {
        CV_DEBUG(QStringLiteral("Error, metadata is NULL"));
        // The list that no longer resolves is forgotten; choosing a list recovers.
        storeLastList(QString());
        emit shownListChanged();
        return;
    }
    // Stored only once the key has resolved, so the remembered list is one that could be shown.
    storeLastList(key);
    const bool userDefined = PickListKeys::isUserDefined(key);

    model::FetchRequest request;
    request.entityName = row.entityName;
    // A user-defined list narrows the fetch to values carrying its own meta key; any other list
    // takes every object of its entity.
    if (userDefined)
        request.predicate = model::Predicate::parse(u"FieldMetaKey = %@",
                                                    {model::Value(PickListKeys::metaKeyOf(key))});
    const model::FetchResult fetched = m_services.context.fetch(request);

    const PickListKeys::ClassColumns columns = PickListKeys::columnsForClass(row.className);
    std::vector<std::unique_ptr<CBProxyLookupListItem>> proxies;
    proxies.reserve(fetched.objects.size());
    for (model::Object* object : fetched.objects) {
        if (auto* item = dynamic_cast<model::CBItem*>(object))
            proxies.push_back(std::make_unique<CBProxyLookupListItem>(*item, columns.keys));
    }
    // The selection points at proxies of the previous content, so it is emptied before the table
    // receives the new ones.
    m_selection.clear();
    m_table.setContent(std::move(proxies), columns.keys, columns.titles);
    updateCount();

    if (userDefined) {
        m_title = QStringLiteral("List: %1").arg(listName(key));
    } else {
        // The registry's field name is preferred for the title, with the row's own display name
        // used when the registry has none.
        const CBFieldNameMetadata field =
            m_services.registry.fieldNameMetadataForMetaDataKey(row.metadataKey);
        m_title = QStringLiteral("List: %1")
                      .arg(CBFieldNameMetadataIsNull(field) ? row.displayName : field.fieldName);
    }
    m_listLabel = QStringLiteral("%1 List").arg(listName(key));

    // One sort key is remembered for all lists, so it may name a column this class doesn't have;
    // the table then sorts ascending by SortName.
    const QString storedSort = m_services.defaults.stringValue(kSortKey);
    if (columns.keys.contains(storedSort))
        m_table.setSort(storedSort, m_services.defaults.boolValue(kSortOrder));
    else
        m_table.setSort(QStringLiteral("SortName"), true);
    setMergeControls();
    emit shownListChanged();
    emit selectionChangedHere();
}

void LookupItemListController::updateCount()
{
    const auto count = m_table.rowCount();
    m_countText = (count == 1 ? QStringLiteral("%1 item") : QStringLiteral("%1 items")).arg(count);
    emit shownListChanged();
}

// Unlike selectOnly(), this refreshes the backdrop directly and doesn't emit selectionChangedHere.
void LookupItemListController::setSelection(std::vector<CBProxyLookupListItem*> selection)
{
    m_selection = std::move(selection);
    setMergeControls();
    refreshBackdropFromSelection();
}

void LookupItemListController::selectOnly(CBProxyLookupListItem* proxy)
{
    m_selection.clear();
    if (proxy)
        m_selection.push_back(proxy);
    setMergeControls();
    emit selectionChangedHere();
}

void LookupItemListController::setCurrentSearchString(const QString& text)
{
    // Filtering waits 100 ms and uses the text captured at the call, not what the field holds when
    // the timer fires.
    m_searchTimer = m_services.scheduler.singleShot(std::chrono::milliseconds(100),
                                                    [this, text] { filterResults(text); });
}

void LookupItemListController::filterResults(const QString& text)
{
    m_table.setFilter(text);
    // Rows that the filter hides are no longer selected.
    std::erase_if(m_selection,
                  [this](CBProxyLookupListItem* proxy) { return m_table.rowOf(proxy) < 0; });
    // The count is of the values the table shows, so it follows every search.
    updateCount();
    setMergeControls();
    emit selectionChangedHere();
}

void LookupItemListController::saveCurrentSortKey()
{
    const QString key = m_table.sortKey();
    // A table without a sort key leaves the previously stored key and order untouched.
    if (key.isEmpty())
        return;
    m_services.defaults.setValue(kSortKey, key);
    m_services.defaults.setValue(kSortOrder, m_table.sortAscending());
}

void LookupItemListController::saveColumnSizes(const QList<int>& widths)
{
    // Widths are stored by position: 120 and 80 go under columns 0 and 1, where
    // storedColumnWidth() finds them.
    for (int column = 0; column < widths.size(); ++column)
        m_services.defaults.setValue(settingsColumnKey(column), widths.at(column));
}

void LookupItemListController::mainOKButtonClicked()
{
    // An open panel is cancelled, not confirmed, before the document is saved. Saving is optional:
    // without a saveDocument callback the step is skipped.
    if (isPanelOpen())
        panelCancelButtonClicked();
    if (m_services.saveDocument)
        m_services.saveDocument();
}

// The panel and the list edit mode are ended first, so the check for stale texts also sees what
// ending them may have marked.
void LookupItemListController::close(const QList<int>& columnWidths)
{
    if (isPanelOpen())
        panelCancelButtonClicked();
    if (m_editingListMode)
        toggleEditListMode(false);
    // Changed names show everywhere: every item builds its edit texts again, unless the only
    // changes were deletes and merges that rebuilt those of all their items already.
    if (std::exchange(m_itemTextsStale, false)) {
        model::FetchRequest request;
        request.entityName = m_services.registry.collectibleEntityName();
        for (model::Object* object : m_services.context.fetch(request).objects) {
            if (auto* item = dynamic_cast<model::CBItem*>(object)) {
                // The transients are dropped before they are loaded, so that the texts are built
                // anew from the changed names.
                item->unloadTransients();
                item->loadTransients();
            }
        }
    }
    saveColumnSizes(columnWidths);
    saveCurrentSortKey();
    m_services.preferences.setApplicationPreference(QVariant(m_mainFields), kFavorites);
}

} // namespace cv::userfields

#include "moc_LookupItemListController.cpp"
