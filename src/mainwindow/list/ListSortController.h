#pragma once

#include "mainwindow/SortPlans.h"
#include "mainwindow/list/ListKeys.h"

#include <QString>

#include <optional>
#include <vector>

namespace cv
{
class CBApplicationDelegate;
class PreferenceStore;
} // namespace cv

namespace cv::mainwindow
{

// What the item list sorts by and what is stored about it: a header click sorts by that column,
// the same header again reverses the direction, and the click is remembered (key, direction,
// header, comparison) for the next run; a sort-field set sorts as "custom" until the next header
// click; on opening, the stored sort applies again, a stored "custom" turning back into "Title".
class ListSortController
{
public:
    // The references must outlive the controller; `registry` may be null (no set can load).
    ListSortController(PreferenceStore& preferences, const CBApplicationDelegate* registry,
                       SortPlans::ColumnRowLookup rowForKey);

    // A click on the header of the column `columnKey` (`isFirstColumn` for the outline column).
    // `visibleRect` is the folder panel's visible rectangle as text, kept for the next rebuild.
    std::vector<SortField> headerClicked(const QString& columnKey, bool isFirstColumn,
                                         const QString& visibleRect);
    // The sort the stored preferences name, as the list takes it after its columns were built;
    // by series and issue when nothing is stored.
    std::optional<std::vector<SortField>> applyPrefsSorting();
    // A sort-field set was chosen or edited: it sorts the list.
    std::vector<SortField> sortFieldDidChange();
    // Whether a sort-field set sorts the list (the stored sort is "custom").
    bool sortsBySortFieldSet() const
    {
        return stored(ListKeys::kListTableSort) == QLatin1StringView(SortPlans::kCustomSort);
    }
    // The current sort-field set's fields; empty when the stored sort is not "custom".
    std::vector<SortField> currentSortSetFields() const;

    // The header the list shows sorted, and its direction; empty when none.
    const QString& sortedHeader() const { return m_header; }
    bool ascending() const { return m_ascending; }
    // Shows `header` sorted in that direction again, as before a header click; nothing is
    // stored.
    void restoreHeader(const QString& header, bool ascending)
    {
        m_header = header;
        m_ascending = ascending;
    }

private:
    QString stored(const char* key) const;

    PreferenceStore& m_preferences;
    const CBApplicationDelegate* m_registry;
    SortPlans::ColumnRowLookup m_rowForKey;
    QString m_header;
    bool m_ascending = true;
};

} // namespace cv::mainwindow
