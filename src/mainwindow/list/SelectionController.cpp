/*
 * Answers questions about the list's selected rows and changes which rows are selected, working on
 * ranges rather than single rows so that large selections stay cheap. Most reading methods start
 * from selectedSpans(), which reduces the selection model's ranges to ordered runs of rows per
 * parent. Methods that select given objects first turn them into top-level row numbers and then go
 * through selectTopRows(). snapshot() and restore() carry a selection over a rebuild of the rows,
 * keeping items by object and folders by title.
 */
#include "mainwindow/list/SelectionController.h"

#include "folders/CBFolder.h"
#include "mainwindow/list/ItemListModel.h"
#include "mainwindow/list/RowRuns.h"

#include <QItemSelectionModel>
#include <QSet>

#include <algorithm>

namespace cv::mainwindow
{

namespace
{

// The double-click setting with which clickReport() opens a child folder instead of editing.
constexpr int kOpensChildFolder = 2;

// Folders go by display name, other objects by their Title value; null gives an empty string.
QString titleOf(const model::Reflectable* object)
{
    if (const auto* folder = dynamic_cast<const CBFolder*>(object))
        return folder->folderDisplayName();
    return object ? object->valueForKey(u"Title").toString() : QString();
}

} // namespace

SelectionController::SelectionController(ItemListModel& model, QItemSelectionModel& selection)
    : m_model(model)
    , m_selection(selection)
{
}

// Returns runs that do not overlap or touch, ordered by parent and then by first row. A row counts
// as selected as soon as one of its cells is in a range.
std::vector<SelectionController::RowSpan> SelectionController::selectedSpans() const
{
    const QItemSelection ranges = m_selection.selection();
    std::vector<RowSpan> spans;
    spans.reserve(size_t(ranges.size()));
    for (const QItemSelectionRange& range : ranges)
        if (range.isValid())
            spans.push_back({range.parent(), range.top(), range.bottom()});
    // The merge below looks only at the last run, so spans of one parent must lie together with
    // ascending starts. Spans 3 to 3, 0 to 2 and 2 to 5 sort to 0 to 2, 2 to 5, 3 to 3 and merge
    // into 0 to 5; taking the larger end keeps the contained 3 to 3 from shortening the run.
    std::sort(spans.begin(), spans.end(), [](const RowSpan& a, const RowSpan& b) {
        return a.parent != b.parent ? a.parent < b.parent : a.first < b.first;
    });
    // Ranges of one row each, or of the same rows in several column blocks, become one run.
    std::vector<RowSpan> runs;
    for (const RowSpan& span : spans) {
        if (!runs.empty() && runs.back().parent == span.parent &&
            span.first <= runs.back().last + 1)
            runs.back().last = std::max(runs.back().last, span.last);
        else
            runs.push_back(span);
    }
    return runs;
}

qsizetype SelectionController::selectedCount() const
{
    qsizetype count = 0;
    for (const RowSpan& span : selectedSpans())
        count += span.last - span.first + 1;
    return count;
}

// Hands over the selected objects one by one, folders included, until `visit` returns false.
// Callers that need only a few objects can stop early without a full list being built.
void SelectionController::visitSelected(const std::function<bool(model::Reflectable*)>& visit,
                                        bool backwards) const
{
    const std::vector<RowSpan> spans = selectedSpans();
    if (spans.empty())
        return;
    // The spans are sorted by parent, so equal parents at both ends mean that all spans share one
    // level. Their order is then already the row order and no index list has to be built and
    // sorted.
    const bool oneLevel = spans.front().parent == spans.back().parent;
    if (oneLevel) {
        const QModelIndex parent = spans.front().parent;
        const auto objectAt = [&](int row) {
            return parent.isValid() ? m_model.objectAt(m_model.index(row, 0, parent))
                                    : m_model.objectAt(row);
        };
        if (backwards) {
            for (auto span = spans.rbegin(); span != spans.rend(); ++span)
                for (int row = span->last; row >= span->first; --row)
                    if (!visit(objectAt(row)))
                        return;
        } else {
            for (const RowSpan& span : spans)
                for (int row = span.first; row <= span.last; ++row)
                    if (!visit(objectAt(row)))
                        return;
        }
        return;
    }
    // Rows of several levels (folder rows opened in a two-panel layout) in index order.
    QModelIndexList rows;
    for (const RowSpan& span : spans)
        for (int row = span.first; row <= span.last; ++row)
            rows.append(m_model.index(row, 0, span.parent));
    // Indexes compare by row number first, so levels interleave: row 1 inside an opened folder
    // comes before top row 2.
    std::sort(rows.begin(), rows.end());
    if (backwards)
        std::reverse(rows.begin(), rows.end());
    for (const QModelIndex& index : std::as_const(rows))
        if (!visit(m_model.objectAt(index)))
            return;
}

model::ObjectList SelectionController::selectedItems() const
{
    model::ObjectList items;
    items.reserve(selectedCount());
    visitSelected([&items](model::Reflectable* object) {
        items.push_back(object);
        return true;
    });
    return items;
}

// Counts the selected rows that are not folders. A level without folders counts whole spans and a
// level of folders alone adds nothing; only a mixed level is checked row by row. If rows 1 and 2
// of such a level are folders, the span 1 to 4 adds 2.
qsizetype SelectionController::selectedItemRowCount() const
{
    qsizetype count = 0;
    for (const RowSpan& span : selectedSpans()) {
        const int folders = m_model.folderRowCount(span.parent);
        if (folders == 0) {
            count += span.last - span.first + 1;
        } else if (folders < m_model.rowCount(span.parent)) {
            for (int row = span.first; row <= span.last; ++row)
                if (!ItemListModel::folderOf(m_model.objectAt(m_model.index(row, 0, span.parent))))
                    ++count;
        }
    }
    return count;
}

// The first row of each span is enough, as no other row in the span can come earlier. The result
// is an invalid index when nothing is selected. Spans of different levels compare in the same
// index order that visitSelected() uses.
QModelIndex SelectionController::firstSelectedRow() const
{
    QModelIndex first;
    for (const RowSpan& span : selectedSpans()) {
        const QModelIndex row = m_model.index(span.first, 0, span.parent);
        if (!first.isValid() || row < first)
            first = row;
    }
    return first;
}

QModelIndex SelectionController::lastSelectedRow() const
{
    QModelIndex last;
    for (const RowSpan& span : selectedSpans()) {
        const QModelIndex row = m_model.index(span.last, 0, span.parent);
        if (!last.isValid() || last < row)
            last = row;
    }
    return last;
}

model::Reflectable* SelectionController::lastSelectedObject() const
{
    return m_model.objectAt(lastSelectedRow());
}

// Reads the selection model's own ranges from the back, since selectedSpans() sorts them and loses
// the order in which they are held. The answer is the bottom row of the last valid range, or null
// when there is none.
model::Reflectable* SelectionController::newestSelectedObject() const
{
    const QItemSelection ranges = m_selection.selection();
    for (auto range = ranges.crbegin(); range != ranges.crend(); ++range)
        if (range->isValid())
            return m_model.objectAt(m_model.index(range->bottom(), 0, range->parent()));
    return nullptr;
}

model::ObjectList SelectionController::allMainItems() const
{
    return m_model.rows();
}

// Finds the first top-level row with the same title and the same kind, so an item is not taken for
// a folder of equal name. It reads titles row by row, which is why setSelectedObjects() tries
// rowOf() first.
int SelectionController::rowByTitle(const model::Reflectable* object) const
{
    const QString title = titleOf(object);
    const bool folder = dynamic_cast<const CBFolder*>(object) != nullptr;
    const model::ObjectList& rows = m_model.rows();
    for (int row = 0; row < rows.size(); ++row) {
        const bool rowIsFolder = dynamic_cast<const CBFolder*>(rows.at(row)) != nullptr;
        if (rowIsFolder == folder && titleOf(rows.at(row)) == title)
            return row;
    }
    return -1;
}

// Objects that are not found are left out; if none is found, the selection is cleared. The current
// row is the first one found in the caller's order, not the topmost: objects at rows 8 and 2 make
// row 8 current.
void SelectionController::setSelectedObjects(const model::ObjectList& objects, bool byTitle)
{
    QList<int> rows;
    rows.reserve(objects.size());
    for (const model::Reflectable* object : objects) {
        int row = m_model.rowOf(object);
        // A rebuilt tree has new folder objects: they are found by their names.
        if (row < 0 && byTitle)
            row = rowByTitle(object);
        if (row >= 0)
            rows.push_back(row);
    }
    const int first = rows.isEmpty() ? -1 : rows.front();
    selectTopRows(rows, first);
}

// The ranges cover only column 0, and the Rows flag widens them to full rows. The current index is
// moved with NoUpdate so that the selection just made stays as it is; a negative `current` leaves
// the current index to the selection model.
void SelectionController::selectTopRows(const QList<int>& rows, int current)
{
    m_selection.select(selectionOfRows(m_model, rows),
                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (current >= 0)
        m_selection.setCurrentIndex(m_model.index(current, 0), QItemSelectionModel::NoUpdate);
}

// A row outside the list leaves the selection untouched instead of clearing it.
void SelectionController::selectItemByIdx(int row)
{
    if (row < 0 || row >= m_model.rowCount())
        return;
    m_selection.setCurrentIndex(m_model.index(row, 0),
                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Null selects the first row, while an object that is not in the list changes nothing, since its
// negative row is refused.
void SelectionController::selectItem(const model::Reflectable* object)
{
    selectItemByIdx(object ? m_model.rowOf(object) : 0);
}

// Selects one level, chosen by the current row. A folder selects the rows inside it, an item the
// rows beside it: with an item inside an opened folder current, that folder's rows are selected. A
// top-level item has no valid parent, so the whole top level is selected, as it is for a folder
// without rows.
void SelectionController::selectAll()
{
    QModelIndex node = m_selection.currentIndex().siblingAtColumn(0);
    // The current row may lie outside the selection, for example after it was toggled off; the
    // first selected row then decides the level.
    if (!m_selection.isSelected(node)) {
        node = firstSelectedRow();
    }
    if (node.isValid() && !ItemListModel::folderOf(m_model.objectAt(node)))
        node = node.parent();
    if (node.isValid() && m_model.rowCount(node) > 0) {
        const QItemSelection children(
            m_model.index(0, 0, node),
            m_model.index(m_model.rowCount(node) - 1, m_model.columnCount() - 1, node));
        m_selection.select(children,
                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return;
    }
    if (m_model.rowCount() == 0)
        return;
    const QItemSelection all(m_model.index(0, 0),
                             m_model.index(m_model.rowCount() - 1, m_model.columnCount() - 1));
    m_selection.select(all, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Folders are kept by title because a rebuild replaces their objects, and items as the objects
// themselves.
SelectionController::Snapshot SelectionController::snapshot() const
{
    Snapshot snapshot;
    const model::ObjectList selected = selectedItems();
    snapshot.items.reserve(selected.size());
    for (model::Reflectable* object : selected) {
        if (const auto* folder = dynamic_cast<const CBFolder*>(object))
            snapshot.folderTitles.push_back(folder->folderDisplayName());
        else
            snapshot.items.push_back(object);
    }
    return snapshot;
}

// Looks only at top-level rows and drops what is no longer there. The current row is the first
// item found in snapshot order; a folder becomes current only when no item was found.
void SelectionController::restore(const Snapshot& snapshot)
{
    QList<int> rows;
    rows.reserve(snapshot.items.size());
    for (const model::Reflectable* item : snapshot.items) {
        const int row = m_model.rowOf(item);
        if (row >= 0)
            rows.push_back(row);
    }
    int first = rows.isEmpty() ? -1 : rows.front();
    if (!snapshot.folderTitles.isEmpty()) {
        // The set of titles lets a single pass over the rows find the folders, whatever the number
        // of titles.
        const QSet<QString> titles(snapshot.folderTitles.begin(), snapshot.folderTitles.end());
        const model::ObjectList& objects = m_model.rows();
        for (int row = 0; row < objects.size(); ++row) {
            const auto* folder = dynamic_cast<const CBFolder*>(objects.at(row));
            if (folder && titles.contains(folder->folderDisplayName())) {
                rows.push_back(row);
                if (first < 0)
                    first = row;
            }
        }
    }
    selectTopRows(rows, first);
}

// Decides what a click leads to without doing it. `row` is checked against the list and may pick a
// child folder, but the object comes from the selection, so the selection must already reflect the
// click. A selected folder wins over both the double-click setting and the editing mode.
SelectionController::ClickAction SelectionController::clickReport(int row, const CBFolder* current,
                                                                  int whenDoubleClick,
                                                                  bool editingListMode) const
{
    if (row < 0 || row >= m_model.rowCount())
        return NoAction{};
    const model::Reflectable* object = lastSelectedObject();
    if (!object)
        return NoAction{};
    if (const auto* folder = dynamic_cast<const CBFolder*>(object))
        return SelectFolder{folder};
    if (whenDoubleClick == kOpensChildFolder) {
        // The clicked row serves as the position among the current folder's children, so a row
        // past their end gives no action.
        if (!current || size_t(row) >= current->childFolders().size())
            return NoAction{};
        return SelectFolder{current->childFolders()[size_t(row)].get()};
    }
    // Reached only for items, so folders can still be opened while the list is being edited.
    if (editingListMode)
        return NoAction{};
    return EditSelection{};
}

} // namespace cv::mainwindow
