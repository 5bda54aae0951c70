/*
 * Keeps the sorted header and direction in memory and writes the user's choice to the preferences.
 * The controller does not sort: its methods return the sort fields for the caller to apply. A
 * header click stores a column sort, a sort-field set stores the custom marker, and
 * applyPrefsSorting() turns what was stored back into fields. Since currentSortSetFields() answers
 * only while the marker is stored, the marker has to be written before that call and replaced
 * after it.
 */
#include "mainwindow/list/ListSortController.h"

#include "folders/CBTableColumnSet.h"
#include "folders/PreferenceStore.h"
#include "folders/SetPreferenceKeys.h"
#include "mainwindow/list/ListKeys.h"
#include "model/core/SortDescriptor.h"

namespace cv::mainwindow
{

namespace
{

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

} // namespace

ListSortController::ListSortController(PreferenceStore& preferences,
                                       const CBApplicationDelegate* registry,
                                       SortPlans::ColumnRowLookup rowForKey)
    : m_preferences(preferences)
    , m_registry(registry)
    , m_rowForKey(std::move(rowForKey))
{
}

// An unset preference comes back as an invalid variant, which reads as an empty string here, so
// callers test only for empty.
QString ListSortController::stored(const char* name) const
{
    return m_preferences.applicationPreferenceForKey(key(name)).toString();
}

std::vector<SortField> ListSortController::headerClicked(const QString& columnKey,
                                                         bool isFirstColumn,
                                                         const QString& visibleRect)
{
    // The same header again reverses the direction; another header starts ascending.
    m_ascending = columnKey == m_header ? !m_ascending : true;
    // Replaced only after the comparison above, which needs the previous header. Clicking A, A, B
    // gives ascending, descending, ascending.
    m_header = columnKey;
    const CBTableColumnMetadata row = m_rowForKey(columnKey);
    const SortField field = SortPlans::columnSort(row, m_ascending);
    const QString selector =
        row.columnSortSelector.isEmpty() ? QStringLiteral("compare:") : row.columnSortSelector;
    m_preferences.setApplicationPreference(selector, key(ListKeys::kListTableSortSel));
    m_preferences.setApplicationPreference(SortPlans::prototypeKey(row, isFirstColumn),
                                           key(ListKeys::kListTableSort));
    m_preferences.setApplicationPreference(m_ascending, key(ListKeys::kListTableSortAsc));
    m_preferences.setApplicationPreference(columnKey, key(ListKeys::kListTableSortHeader));
    m_preferences.setApplicationPreference(visibleRect, key(ListKeys::kOutlineViewVisibleRect));
    // No sort-field set is current any more.
    m_preferences.setApplicationPreference(QString(""),
                                           QString(SetPreferenceKeys::kCurrentSortFieldSet));
    return {field};
}

// Gives no value when the stored key and header row yield no sort field, which differs from an
// empty list of fields: that one comes from a custom sort whose set is missing.
std::optional<std::vector<SortField>> ListSortController::applyPrefsSorting()
{
    const QString sortKey = stored(ListKeys::kListTableSort);
    const QVariant ascending =
        m_preferences.applicationPreferenceForKey(key(ListKeys::kListTableSortAsc));
    // A direction that was never stored counts as ascending; toBool() alone would turn the invalid
    // variant into descending.
    m_ascending = !ascending.isValid() || ascending.toBool();
    m_header = stored(ListKeys::kListTableSortHeader);
    if (sortKey.isEmpty()) {
        // Nothing chosen yet: the list, its print and the text export in the list's order are
        // still in a collector's order. Nothing is stored and no header is marked, so the first
        // header click is the user's own choice and sorts its column ascending.
        m_header.clear();
        m_ascending = true;
        return SortPlans::defaultSort(m_rowForKey);
    }
    // The fields are fetched before the stored key is overwritten, because currentSortSetFields()
    // returns nothing once the key is no longer the custom one.
    if (sortKey == QLatin1StringView(SortPlans::kCustomSort)) {
        // The set's order stays for this run; the next one starts on the titles.
        std::vector<SortField> fields = currentSortSetFields();
        m_preferences.setApplicationPreference(QString::fromLatin1(SortPlans::kTitleKey),
                                               key(ListKeys::kListTableSort));
        m_preferences.setApplicationPreference(true, key(ListKeys::kListTableSortAsc));
        m_header.clear();
        return fields;
    }
    // Without a stored header an empty row stands in, so the lookup is not asked for an empty key.
    const CBTableColumnMetadata headerRow =
        m_header.isEmpty() ? CBTableColumnMetadata() : m_rowForKey(m_header);
    const std::optional<SortField> field = SortPlans::storedSort(sortKey, m_ascending, headerRow);
    if (!field)
        return std::nullopt;
    return std::vector<SortField>{*field};
}

// The marker is stored first, or currentSortSetFields() would see the old column sort and return
// nothing. Clearing the header makes the next header click start ascending.
std::vector<SortField> ListSortController::sortFieldDidChange()
{
    m_preferences.setApplicationPreference(QString::fromLatin1(SortPlans::kCustomSort),
                                           key(ListKeys::kListTableSort));
    m_header.clear();
    return currentSortSetFields();
}

// Empty in three cases: another sort is stored, no set is current, or the current set cannot be
// loaded. The set is read from the preferences on each call, so edits to it are picked up.
std::vector<SortField> ListSortController::currentSortSetFields() const
{
    if (stored(ListKeys::kListTableSort) != QLatin1StringView(SortPlans::kCustomSort))
        return {};
    const QString uuid =
        m_preferences.applicationPreferenceForKey(QString(SetPreferenceKeys::kCurrentSortFieldSet))
            .toString();
    if (uuid.isEmpty())
        return {};
    const std::optional<CBTableColumnSet> set =
        CBTableColumnSet::sortFieldSetForType(0, m_preferences, m_registry, uuid);
    if (!set)
        return {};
    return SortPlans::sortSetFields(set->columns(), m_rowForKey);
}

} // namespace cv::mainwindow
