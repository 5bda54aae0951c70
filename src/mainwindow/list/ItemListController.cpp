/*
 * Connects the item list's columns and sort order to the stored preferences. The column set is
 * loaded or created, turned into model columns with the registry's metadata, and saved again after
 * a move or resize. m_sorting decides the sort fields and header, m_model receives the fields, and
 * a signal then tells the view which indicator to show. Moves and resizes are ignored until
 * rebuildColumns has loaded a set.
 */
#include "mainwindow/list/ItemListController.h"

#include "folders/PreferenceStore.h"
#include "folders/SetPreferenceKeys.h"
#include "registry/CBApplicationDelegate.h"

namespace cv::mainwindow
{

QStringList ItemListController::defaultColumnKeys()
{
    return {QStringLiteral("Series"),          QStringLiteral("Issue"),
            QStringLiteral("Title"),           QStringLiteral("Publisher"),
            QStringLiteral("PublicationDate"), QStringLiteral("Rating")};
}

ItemListController::ItemListController(PreferenceStore& preferences,
                                       const CBApplicationDelegate& registry, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_registry(registry)
    , m_sorting(preferences, &registry,
                [&registry](const QString& key) { return registry.tableColumnMetadataForKey(key); })
{
}

CBTableColumnSet ItemListController::loadOrCreateColumnSet()
{
    const QString uuid =
        m_preferences.applicationPreferenceForKey(QString(SetPreferenceKeys::kCurrentColumnSet))
            .toString();
    if (std::optional<CBTableColumnSet> stored =
            CBTableColumnSet::columnSetInDocument(m_preferences, &m_registry, uuid))
        return *stored;
    // A list without columns shows nothing: a database that never chose a set gets one to
    // change, which the column moves and widths are written to.
    CBTableColumnSet set = CBTableColumnSet::newColumnSet();
    set.setColumnSetName(QStringLiteral("Default"));
    QList<CBTableColumn> columns;
    for (const QString& key : defaultColumnKeys())
        columns.push_back(CBTableColumn::tableColumnWithKey(key, true, true));
    set.setColumns(columns);
    // The new set becomes the current one only if it was saved. After a failed save it is still
    // returned for use now, and the preference does not point to a set that was never stored.
    if (set.saveSetInDocument(m_preferences))
        m_preferences.setApplicationPreference(set.UUID(),
                                               QString(SetPreferenceKeys::kCurrentColumnSet));
    return set;
}

void ItemListController::addColumnsToListTable(bool countersShown)
{
    rebuildColumns(countersShown);
    // Without a stored sort the model keeps the one it has.
    if (std::optional<std::vector<SortField>> sort = m_sorting.applyPrefsSorting())
        m_model.setSort(std::move(*sort));
    // rebuildColumns has already sent the indicator, but before the stored sort was applied, so it
    // is sent again.
    showSortIndicator();
}

void ItemListController::rebuildColumns(bool countersShown)
{
    m_columnSet = loadOrCreateColumnSet();
    m_model.setColumns(ListColumns::build(
        m_columnSet->columns(),
        [this](const QString& key) { return m_registry.tableColumnMetadataForKey(key); },
        [this](const CBTableColumn& column) { return column.displayName(&m_registry); },
        countersShown));
    showSortIndicator();
}

void ItemListController::headerClicked(int column, const QString& visibleRect)
{
    // Checked before the cast below, which would turn -1 into a huge index.
    if (column < 0 || column >= m_model.columnCount())
        return;
    m_model.setSort(
        m_sorting.headerClicked(m_model.columns()[size_t(column)].key, column == 0, visibleRect));
    showSortIndicator();
}

void ItemListController::sortFieldDidChange()
{
    m_model.setSort(m_sorting.sortFieldDidChange());
    showSortIndicator();
}

ItemListController::SortState ItemListController::sortState() const
{
    return {m_model.sort(), m_sorting.sortedHeader(), m_sorting.ascending()};
}

void ItemListController::restoreSort(const SortState& state)
{
    // The header is restored first because showSortIndicator reads it and the direction from
    // m_sorting, not from the model.
    m_sorting.restoreHeader(state.header, state.ascending);
    m_model.setSort(state.fields);
    showSortIndicator();
}

void ItemListController::showSortIndicator()
{
    const int column = m_model.columnOfKey(m_sorting.sortedHeader());
    emit sortIndicatorChanged(column,
                              m_sorting.ascending() ? Qt::AscendingOrder : Qt::DescendingOrder);
}

bool ItemListController::isTextColumn(const QString& key) const
{
    const QString cell = m_registry.tableColumnMetadataForKey(key).columnCellClassname;
    return cell.isEmpty() || cell == QLatin1StringView("NSTextFieldCell");
}

// Keeps a text column in first place. With keys Series, Rating, Title and Rating not a text
// column, moving 1 to 0 is refused, and so is moving 0 to 2, since Rating would slide into first
// place.
bool ItemListController::canMoveColumn(const QStringList& visualKeys, int from, int to) const
{
    if (from < 0 || from >= visualKeys.size() || to < 0 || to >= visualKeys.size())
        return false;
    if (to == 0 && !isTextColumn(visualKeys.at(from)))
        return false;
    if (from == 0 && to != 0 && visualKeys.size() > 1 && !isTextColumn(visualKeys.at(1)))
        return false;
    return true;
}

void ItemListController::columnsMoved(const QStringList& visualKeys, bool countersShown)
{
    if (!m_columnSet)
        return;
    m_columnSet->updateOrderWithArray(visualKeys);
    // Saved before the rebuild, which loads the set from the preferences again and would otherwise
    // bring back the old order.
    m_columnSet->saveSetInDocument(m_preferences);
    // The rebuild may apply the stored sort, so the sort in use is copied first and put back
    // afterwards.
    const std::vector<SortField> sort = m_model.sort();
    addColumnsToListTable(countersShown);
    m_model.setSort(sort);
    showSortIndicator();
}

// Unlike a move, a resize only updates and saves the set; the model's columns and sort are left
// alone.
void ItemListController::columnsResized(const QList<CBTableColumnSet::TableViewColumn>& widths)
{
    if (!m_columnSet)
        return;
    m_columnSet->updateColumnsSizeWithTableView(widths);
    m_columnSet->saveSetInDocument(m_preferences);
}

} // namespace cv::mainwindow

#include "moc_ItemListController.cpp"
