/*
 * Feeds a tree view with objects in display order, working out texts and lower levels only when
 * they are asked for. An index carries in its internal pointer the Branch its row lies in, null
 * for top rows, and levelOf turns either case into one pair of rows and cell slots. Setting rows
 * or columns is a model reset that drops branches and cached cells, while a change of sort is a
 * layout change that moves cached cells and persistent indexes along with their objects. Lookups
 * from object to row are built on demand and must be cleared whenever the order of their rows
 * changes.
 */
#include "mainwindow/list/ItemListModel.h"

#include "folders/CBFolder.h"
#include "mainwindow/ItemListRoles.h"
#include "mainwindow/list/CoverRoles.h"
#include "mainwindow/list/SortKeyReader.h"
#include "model/core/Reflectable.h"

#include <QDate>

#include <algorithm>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace cv::mainwindow
{

namespace
{

constexpr char16_t kCollectionStatusKey[] = u"CollectionStatus";

// Member objects and empty texts are left out, so no stray separators appear: "A", "" and "B" give
// "A, B". A list with nothing to show gives an empty text.
QString joinedTexts(const model::Value& value)
{
    QStringList texts;
    for (const model::Value& member : value.toValueList()) {
        const QString text = member.isObject() ? QString() : member.toString();
        if (!text.isEmpty())
            texts.push_back(text);
    }
    return texts.join(QStringLiteral(", "));
}

// Asked of every row at each sort and reset, 100,000 times with a large collection. A folder is
// of its final class alone: one comparison of types answers, where a dynamic_cast compares type
// names down the class tree, and a folder's class description is not built for a list of comics.
bool isFolder(const model::Reflectable* object)
{
    // Comparing typeid matches the exact class only. If CBFolder could be derived from, rows of
    // the derived class would pass for items, so the build stops here instead.
    static_assert(std::is_final_v<CBFolder>);
    return object && typeid(*object) == typeid(CBFolder);
}

// A folder row's rows: its sub-folders, or its items when it has none. Building is the folder
// tree's own lazy step, which the folder panel would take when the folder is opened there.
model::ObjectList branchRows(CBFolder& folder)
{
    // This must come before childFolders() is read, or a folder not built yet would look as if it
    // had no sub-folders and show its items.
    folder.buildSubFoldersIfNeeded();
    if (folder.childFolders().empty())
        return folder.rootItems();
    // The rows are plain pointers to children the folder owns, so they are good only as long as
    // the folder keeps those children.
    model::ObjectList rows;
    rows.reserve(qsizetype(folder.childFolders().size()));
    for (const std::unique_ptr<CBFolder>& child : folder.childFolders())
        rows.push_back(child.get());
    return rows;
}

int countFolders(const model::ObjectList& rows)
{
    return int(std::count_if(rows.begin(), rows.end(), isFolder));
}

} // namespace

ItemListModel::ItemListModel(QObject* parent)
    : QAbstractItemModel(parent)
    , m_statusPath(kCollectionStatusKey)
    , m_uniqueIdPath(u"UniqueID")
    , m_statusIcon(model::ValueTransformers::named(u"CBNumberCollectionStatusIconTransformer"))
{
}

ItemListModel::~ItemListModel() = default;

// Cached cells are vectors sized by the column count and editable flags go by column position, so
// neither may outlive the old columns: data() would index a vector of the wrong length. Both go
// inside the same reset.
void ItemListModel::setColumns(std::vector<ListColumn> columns)
{
    beginResetModel();
    m_columns = std::move(columns);
    m_editableColumns.clear();
    dropCache();
    endResetModel();
}

// Gives the first column with the key. A key with no column here gives -1, which callers can take
// as "no column".
int ItemListModel::columnOfKey(const QString& key) const
{
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].key == key)
            return int(i);
    }
    return -1;
}

void ItemListModel::setRows(model::ObjectList rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    // Sorting only changes positions, so the count can be taken before it.
    m_folderRows = countFolders(m_rows);
    // Within the reset no view holds rows yet: the order is applied as it is.
    if (!m_sort.empty() && m_rows.size() > 1)
        m_rows = sortedRows(m_rows);
    // Comes last because it sizes the cell slots by the new m_rows. The kept order is not dropped
    // here, which lets the same list be shown again without a sort.
    dropCache();
    endResetModel();
}

// Does nothing when no order is kept. The mark lasts until the next call of sortedRows, which uses
// it up whether or not the rows match.
void ItemListModel::keepOrderForSameObjects()
{
    if (m_keptOrder)
        m_keptOrder->forSameObjects = true;
}

// Tries the cheapest answer first: the same shared list, then, if marked, the same objects in the
// same order, and only then a real sort.
model::ObjectList ItemListModel::sortedRows(const model::ObjectList& rows)
{
    // The mark is taken and cleared before any test, so it cannot carry over to a later, unrelated
    // list.
    const bool sameObjects = m_keptOrder && std::exchange(m_keptOrder->forSameObjects, false);
    if (m_keptOrder && m_keptOrder->from.size() == rows.size()) {
        if (m_keptOrder->from.constData() == rows.constData())
            return m_keptOrder->sorted;
        // The objects are compared by address only: the kept list may hold some that are gone.
        if (sameObjects && std::equal(rows.begin(), rows.end(), m_keptOrder->from.begin())) {
            // The new list replaces the old one as the source, so next time the comparison of data
            // addresses is enough.
            m_keptOrder->from = rows;
            return m_keptOrder->sorted;
        }
    }
    model::ObjectList sorted;
    sorted.reserve(rows.size());
    m_sortedRows += rows.size();
    for (const qsizetype position : sortedOrder(rows, m_sort, m_sortPaths, m_uniqueIdPath))
        sorted.push_back(rows.at(position));
    // A smaller list does not push out a larger one: after sorting 1,000 rows, sorting the 20 rows
    // of a sub-folder leaves the order of the 1,000 in place, while a list of 1,000 or more
    // replaces it.
    if (!m_keptOrder || rows.size() >= m_keptOrder->from.size())
        m_keptOrder = KeptOrder{rows, sorted};
    return sorted;
}

// Asking about a folder row builds its branch if needed, as rowCount does. Only column 0 has rows
// below it, so other columns give 0.
int ItemListModel::folderRowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return m_folderRows;
    const CBFolder* folder = parent.column() == 0 ? folderAt(parent) : nullptr;
    return folder ? branchBelow(*folder, branchOf(parent))->folderRows : 0;
}

model::Reflectable* ItemListModel::objectAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : nullptr;
}

const CBFolder* ItemListModel::folderOf(const model::Reflectable* object)
{
    return isFolder(object) ? static_cast<const CBFolder*>(object) : nullptr;
}

model::Reflectable* ItemListModel::objectAt(const QModelIndex& index) const
{
    // The model is checked before the internal pointer is used, since another model's pointer
    // would be read here as a Branch.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    const Branch* branch = branchOf(index);
    if (!branch)
        return objectAt(index.row());
    return index.row() < branch->rows.size() ? branch->rows.at(index.row()) : nullptr;
}

const CBFolder* ItemListModel::folderAt(const QModelIndex& index) const
{
    // The views ask for every row (flags, children) at each layout and paint, 100,000 times with
    // a large collection: a level without folders answers without asking each object its class.
    const Branch* branch = index.isValid() && index.model() == this ? branchOf(index) : nullptr;
    if ((branch ? branch->folderRows : m_folderRows) == 0)
        return nullptr;
    return folderOf(objectAt(index));
}

// Top rows are created without a pointer, hence null. A Branch is held through a unique_ptr, so
// its address stays the same while the map grows and until dropCache clears it. The index must be
// one of this model's own.
const ItemListModel::Branch* ItemListModel::branchOf(const QModelIndex& index) const
{
    return static_cast<const Branch*>(index.internalPointer());
}

// Makes the branch on the first request and returns the same one afterwards. Branches are keyed by
// folder alone, so the parent given at the first request is the one that parent() will follow
// upwards.
const ItemListModel::Branch* ItemListModel::branchBelow(const CBFolder& folder,
                                                        const Branch* parent) const
{
    // The reference stays good while the branch is being filled, as unordered_map does not move
    // its elements when it grows.
    std::unique_ptr<Branch>& slot = m_branches[&folder];
    if (!slot) {
        slot = std::make_unique<Branch>();
        slot->folder = &folder;
        slot->parent = parent;
        slot->rows = branchRows(const_cast<CBFolder&>(folder));
        slot->folderRows = countFolders(slot->rows);
        sortBranch(*slot);
        slot->cache = CellSlots(size_t(slot->rows.size()));
    }
    return slot.get();
}

// Lets cells, sibling and the edit methods treat all depths alike. The casts are there because
// const methods fill the caches lazily; callers only read the rows through this.
ItemListModel::Level ItemListModel::levelOf(const Branch* branch) const
{
    if (!branch)
        return {&const_cast<model::ObjectList&>(m_rows), &m_cache};
    auto* owned = const_cast<Branch*>(branch);
    return {&owned->rows, &owned->cache};
}

// The reverse lookup is built at the first question, then reused. An empty hash means "not built",
// so whoever reorders the rows must clear it. An object missing from the level gives -1.
int ItemListModel::rowIn(const Branch* branch, const model::Reflectable* object) const
{
    if (!branch)
        return rowOf(object);
    auto* owned = const_cast<Branch*>(branch);
    if (owned->rowOf.isEmpty() && !owned->rows.isEmpty()) {
        owned->rowOf.reserve(owned->rows.size());
        for (int row = 0; row < owned->rows.size(); ++row)
            owned->rowOf.insert(owned->rows.at(row), row);
    }
    return owned->rowOf.value(object, -1);
}

// Without sort fields, or with fewer than two rows, the branch keeps the order it has. It leaves
// the cell slots alone, so a caller with filled slots must move them itself, as resortBranch does.
void ItemListModel::sortBranch(Branch& branch) const
{
    if (m_sort.empty() || branch.rows.size() < 2)
        return;
    model::ObjectList sorted;
    sorted.reserve(branch.rows.size());
    m_sortedRows += branch.rows.size();
    for (const qsizetype position : sortedOrder(branch.rows, m_sort, m_sortPaths, m_uniqueIdPath))
        sorted.push_back(branch.rows.at(position));
    branch.rows = std::move(sorted);
    branch.rowOf.clear();
}

// Built lazily like a branch's lookup, and cleared by resort and dropCache. Should an object stand
// in two rows, the later row is the one found, because insert replaces the earlier value.
int ItemListModel::rowOf(const model::Reflectable* object) const
{
    if (m_rowOf.isEmpty() && !m_rows.isEmpty()) {
        m_rowOf.reserve(m_rows.size());
        for (int row = 0; row < m_rows.size(); ++row)
            m_rowOf.insert(m_rows.at(row), row);
    }
    return m_rowOf.value(object, -1);
}

void ItemListModel::setSort(std::vector<SortField> fields)
{
    m_sort = std::move(fields);
    // The kept order was made with the old fields and would be wrong for the new ones.
    m_keptOrder.reset();
    m_sortPaths.clear();
    // Paths stay parallel to the fields, path i belonging to field i, and are compiled here once
    // instead of at each sort.
    for (const SortField& field : m_sort)
        m_sortPaths.emplace_back(field.keyPath);
    resort();
}

void ItemListModel::setTransformerSettings(const model::TransformerSettings& settings)
{
    m_settings = settings;
    if (m_rows.isEmpty())
        return;
    // The texts go before the signal, because a view answers dataChanged by asking data() again
    // and would otherwise get the old ones.
    resetTexts();
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

std::vector<qsizetype> ItemListModel::sortedOrder() const
{
    return sortedOrder(m_rows, m_sort, m_sortPaths, m_uniqueIdPath);
}

// Works without a model, so it compiles the key paths on each call. The given list is left as it
// is.
model::ObjectList ItemListModel::sorted(const model::ObjectList& rows,
                                        const std::vector<SortField>& fields)
{
    if (fields.empty() || rows.size() < 2)
        return rows;
    std::vector<model::KeyPath> paths;
    for (const SortField& field : fields)
        paths.emplace_back(field.keyPath);
    model::ObjectList result;
    result.reserve(rows.size());
    for (const qsizetype position : sortedOrder(rows, fields, paths, model::KeyPath(u"UniqueID")))
        result.push_back(rows.at(position));
    return result;
}

// Returns positions, not objects: a result of {2, 0, 1} means that rows.at(2) comes first, then
// rows.at(0), then rows.at(1). Fields and paths must match one to one, and no row may be null,
// since each object is dereferenced to read its keys.
std::vector<qsizetype> ItemListModel::sortedOrder(const model::ObjectList& rows,
                                                  const std::vector<SortField>& fields,
                                                  const std::vector<model::KeyPath>& paths,
                                                  const model::KeyPath& uniqueIdPath)
{
    std::vector<SortKeyReader> readers(paths.begin(), paths.end());
    std::vector<SortRow> sortRows;
    sortRows.reserve(size_t(rows.size()));
    for (const model::Reflectable* object : rows) {
        // Made in place: the keys held in the row are not moved again.
        SortRow& row = sortRows.emplace_back();
        row.isFolder = isFolder(object);
        row.keys.reserve(qsizetype(readers.size()));
        for (SortKeyReader& reader : readers)
            row.keys.push_back(reader.read(*object));
        // A folder gives its tie-breaking number itself; other objects are read through the key
        // path.
        row.uniqueID = row.isFolder ? static_cast<const CBFolder*>(object)->folderItemUniqueID()
                                    : uniqueIdPath.evaluate(*object).toInt();
    }
    return SortPlans::engineFor(fields).sortedOrder(sortRows);
}

// Reorders within a layout change instead of a reset, so that selection, current row and opened
// folders survive. The new order is worked out before views are told, then branches, rows, cells
// and persistent indexes are brought over to it. A list with one top row still has to run through
// when branches exist, as the rows below that folder need sorting.
void ItemListModel::resort()
{
    if (m_sort.empty() || (m_rows.size() < 2 && m_branches.empty()))
        return;
    std::vector<qsizetype> order;
    // With no row or one there is nothing to order, so the positions stand for themselves and the
    // steps below work unchanged.
    if (m_rows.size() < 2) {
        for (qsizetype row = 0; row < m_rows.size(); ++row)
            order.push_back(row);
    } else {
        order = sortedOrder();
        m_sortedRows += m_rows.size();
    }

    // Sent before the persistent indexes are read, because views may save their state as
    // persistent indexes in answer to it, and those must be moved too.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Rows below folders are found again by their objects: note them before the re-sort.
    const QModelIndexList before = persistentIndexList();
    std::vector<const model::Reflectable*> branchObjects(size_t(before.size()), nullptr);
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (branchOf(before[i]))
            branchObjects[size_t(i)] = objectAt(before[i]);
    }
    // Runs after the objects are noted and before rowIn is asked below, so that each noted object
    // is looked up in its branch's new order.
    for (auto& entry : m_branches)
        resortBranch(*entry.second);

    model::ObjectList sorted;
    sorted.reserve(m_rows.size());
    // The inverse of the order, from old row to new. With an order of {2, 0, 1}, old row 2 goes to
    // 0, row 0 to 1 and row 1 to 2, so this holds {1, 2, 0}.
    std::vector<int> newRowOf(size_t(m_rows.size()));
    for (size_t position = 0; position < order.size(); ++position) {
        sorted.push_back(m_rows.at(order[position]));
        newRowOf[size_t(order[position])] = int(position);
    }
    // Cells already computed move with their rows, so a re-sort computes no text again.
    CellSlots cache(m_cache.size());
    for (size_t old = 0; old < m_cache.size(); ++old)
        cache[size_t(newRowOf[old])] = std::move(m_cache[old]);
    m_rows = std::move(sorted);
    m_cache = std::move(cache);
    m_rowOf.clear();

    // Must match the old indexes one for one, as Qt pairs the two lists by position. The branch
    // pointer is carried over unchanged, since re-sorting a branch keeps the Branch itself.
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const QModelIndex& index = before[i];
        const Branch* branch = branchOf(index);
        const int row =
            branch ? rowIn(branch, branchObjects[size_t(i)]) : newRowOf[size_t(index.row())];
        after.push_back(row < 0 ? QModelIndex()
                                : createIndex(row, index.column(), const_cast<Branch*>(branch)));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ItemListModel::resortBranch(Branch& branch) const
{
    // Keeps the old order to compare with and to find out which object each old slot belonged to.
    const model::ObjectList unsorted = branch.rows;
    sortBranch(branch);
    if (branch.rows == unsorted)
        return;
    // Texts follow their objects.
    CellSlots cache = std::move(branch.cache);
    branch.cache = CellSlots(size_t(branch.rows.size()));
    // sortBranch cleared the lookup, so rowIn answers with new rows. If {a, b} became {b, a}, the
    // cells in slot 0 move to slot 1 and those in slot 1 to slot 0.
    for (int row = 0; row < unsorted.size(); ++row)
        branch.cache[size_t(rowIn(&branch, unsorted.at(row)))] = std::move(cache[size_t(row)]);
}

// Can run outside a reset, unlike dropCache: no Branch is freed, so indexes held by views stay
// usable.
void ItemListModel::resetTexts()
{
    m_cache = CellSlots(size_t(m_rows.size()));
    for (auto& entry : m_branches)
        entry.second->cache = CellSlots(size_t(entry.second->rows.size()));
    m_computedRows = 0;
}

// Call it only between beginResetModel and endResetModel, as both callers do. It frees the
// branches that existing indexes point to.
void ItemListModel::dropCache()
{
    m_cache = CellSlots(size_t(m_rows.size()));
    m_computedRows = 0;
    m_rowOf.clear();
    // Branches hold folders of the rows: they go with them (a rebuilt tree deletes its folders).
    m_branches.clear();
}

QModelIndex ItemListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= int(m_columns.size()))
        return {};
    if (!parent.isValid())
        return row < m_rows.size() ? createIndex(row, column) : QModelIndex();
    const CBFolder* folder = parent.column() == 0 ? folderAt(parent) : nullptr;
    if (!folder)
        return {};
    // The new index points to the branch its own row lies in, not to the parent's branch. That is
    // what parent() and levelOf rely on.
    const Branch* branch = branchBelow(*folder, branchOf(parent));
    return row < branch->rows.size() ? createIndex(row, column, const_cast<Branch*>(branch))
                                     : QModelIndex();
}

QModelIndex ItemListModel::parent(const QModelIndex& child) const
{
    const Branch* branch = child.isValid() ? branchOf(child) : nullptr;
    if (!branch)
        return {};
    // The parent row is looked up by its folder and not stored as a number, so it stays right
    // after a re-sort. If the folder is top row 3, its children get row 3, column 0 and a null
    // pointer as parent.
    const int row = rowIn(branch->parent, branch->folder);
    return row < 0 ? QModelIndex() : createIndex(row, 0, const_cast<Branch*>(branch->parent));
}

QModelIndex ItemListModel::sibling(int row, int column, const QModelIndex& index) const
{
    if (!index.isValid() || row < 0 || column < 0 || column >= int(m_columns.size()))
        return {};
    // A sibling is in the same level, so the internal pointer is simply reused, without going up
    // to the parent and down again.
    const Level level = levelOf(branchOf(index));
    return row < level.rows->size() ? createIndex(row, column, index.internalPointer())
                                    : QModelIndex();
}

bool ItemListModel::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return !m_rows.isEmpty();
    if (parent.column() != 0)
        return false;
    const CBFolder* folder = folderAt(parent);
    if (!folder)
        return false;
    // Not built yet: it has something to show until building says otherwise.
    if (!m_branches.contains(folder) && !folder->hasItems())
        return true;
    // A folder already built, or one that reports items, is answered from its real rows; for a
    // folder without a branch this builds one.
    return rowCount(parent) > 0;
}

// Not a plain query for a folder row: the first call builds and sorts the rows below it.
int ItemListModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return int(m_rows.size());
    if (parent.column() != 0)
        return 0;
    const CBFolder* folder = folderAt(parent);
    return folder ? int(branchBelow(*folder, branchOf(parent))->rows.size()) : 0;
}

int ItemListModel::columnCount(const QModelIndex&) const
{
    return int(m_columns.size());
}

// The index must be in range, which data() makes sure of first. The reference lasts until the
// row's slot is cleared or the level's slots are replaced.
const ItemListModel::RowCells& ItemListModel::cells(const QModelIndex& index) const
{
    const Level level = levelOf(branchOf(index));
    std::unique_ptr<RowCells>& slot = (*level.cache)[size_t(index.row())];
    if (!slot) {
        slot = std::make_unique<RowCells>(computeCells(*level.rows->at(index.row())));
        ++m_computedRows;
    }
    return *slot;
}

// Both vectors get one entry per column up front, so a column that is skipped keeps an invalid
// QVariant and shows nothing.
ItemListModel::RowCells ItemListModel::computeCells(const model::Reflectable& object) const
{
    RowCells cells;
    cells.display.resize(m_columns.size());
    cells.decoration.resize(m_columns.size());
    const bool folder = isFolder(&object);
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const ListColumn& column = m_columns[i];
        // Folder rows of the two-panel layouts show their name and count only.
        if (folder && column.cell != ListColumn::Cell::Main &&
            column.key != QLatin1StringView(ListColumns::kFolderCountKey))
            continue;
        model::Value value =
            folder && column.cell == ListColumn::Cell::Main
                ? model::Value(static_cast<const CBFolder&>(object).folderDisplayName())
                : column.binding.evaluate(object);
        // The rating stays a number instead of a text, for display and editing alike, and goes
        // past any transformer.
        if (column.cell == ListColumn::Cell::Rating) {
            cells.display[i] = int(value.toInt());
            continue;
        }
        if (column.transformer && !folder) {
            value = column.transformer->transform(value, m_settings);
            // An icon name goes to the decoration and the column's text stays empty. Other
            // transformer results fall through to cellText.
            if (column.transformer->output == model::TransformerOutput::IconName) {
                cells.decoration[i] = value.toString();
                continue;
            }
        }
        cells.display[i] = cellText(column, value);
    }
    // The transformer looked up by name may be null, and an item may have no status; either way
    // the icon stays unset.
    if (!folder && m_statusIcon) {
        const model::Value status = m_statusPath.evaluate(object);
        if (!status.isNil())
            cells.statusIcon = m_statusIcon->transform(status, m_settings).toString();
    }
    return cells;
}

// Nil values and single objects give an empty text, lists are joined, and a date shows without its
// time in the settings' locale.
QVariant ItemListModel::cellText(const ListColumn&, const model::Value& value) const
{
    switch (value.type()) {
    case model::Value::Type::Nil:
    case model::Value::Type::Object:
        return QString();
    case model::Value::Type::DateTime:
        return model::ValueTransformers::shortDateText(value.toDateTime().date(), {},
                                                       m_settings.locale);
    case model::Value::Type::Objects:
    case model::Value::Type::Values:
        return joinedTexts(value);
    default:
        return value.toString();
    }
}

QVariant ItemListModel::data(const QModelIndex& index, int role) const
{
    // objectAt also rejects invalid indexes, those of other models and rows past the end, so the
    // lookups below need no checks of their own.
    if (!objectAt(index) || index.column() >= columnCount())
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return cells(index).display[size_t(column)];
    case Qt::EditRole:
        return cells(index).display[size_t(column)];
    case Qt::DecorationRole:
        return cells(index).decoration[size_t(column)];
    case StatusIconRole:
        return column == 0 ? cells(index).statusIcon : QVariant();
    // These values belong to the row as a whole, so only column 0 answers. They are read from the
    // object at each request and not kept in the row's cells.
    case CoverPathRole:
    case CardTitleRole:
    case CardIssueRole:
    case CardYearRole:
    case FirstLetterRole:
        return column == 0 ? coverRoleData(*objectAt(index), role) : QVariant();
    default:
        return {};
    }
}

QVariant ItemListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns[size_t(section)].header;
    return {};
}

Qt::ItemFlags ItemListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Folder rows are shown greyed, as the two-panel layouts draw them, and open to their rows.
    if (folderAt(index))
        return index.column() == 0 ? Qt::ItemIsSelectable | Qt::ItemIsEnabled
                                   : Qt::ItemIsSelectable;
    // ItemNeverHasChildren tells the views that nothing lies below an item.
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemNeverHasChildren | Qt::ItemIsEnabled;
    // The rating takes clicks on the row's cell; other cells are edited in edit-in-list mode.
    const auto column = size_t(index.column());
    // The editable flags may be fewer than the columns, and are empty after setColumns; a column
    // without a flag counts as not editable.
    if ((column < m_columns.size() && m_columns[column].cell == ListColumn::Cell::Rating) ||
        (column < m_editableColumns.size() && m_editableColumns[column]))
        flags |= Qt::ItemIsEditable;
    return flags;
}

void ItemListModel::rowObjectChanged(const QModelIndex& index)
{
    if (!index.isValid() || index.model() != this || !objectAt(index))
        return;
    // The object's sort keys may have changed with it, so the kept order cannot be trusted. The
    // row itself stays where it is until the next sort.
    m_keptOrder.reset();
    (*levelOf(branchOf(index)).cache)[size_t(index.row())].reset();
    emit dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(columnCount() - 1));
}

// Only a rating on an item row can be written; everything else returns false and changes nothing.
// A value that does not convert to a number is stored as 0.
bool ItemListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    model::Reflectable* object = role == Qt::EditRole ? objectAt(index) : nullptr;
    if (!object || index.column() >= columnCount())
        return false;
    const ListColumn& column = m_columns[size_t(index.column())];
    if (column.cell != ListColumn::Cell::Rating || isFolder(object))
        return false;
    // The order matters: write the object, clear the row's cells, then signal. A view reads again
    // on dataChanged and would get the old rating from cells still cached.
    column.binding.set(*object, model::Value(qint64(value.toInt())));
    (*levelOf(branchOf(index)).cache)[size_t(index.row())].reset();
    emit dataChanged(index, index);
    emit itemEdited(index.row());
    return true;
}

} // namespace cv::mainwindow

#include "moc_ItemListModel.cpp"
