#include "mainwindow/list/ItemListModel.h"

#include "folders/CBFolder.h"
#include "mainwindow/ItemListRoles.h"
#include "mainwindow/list/CoverRoles.h"
#include "model/core/Reflectable.h"

#include <QDate>

namespace cv::mainwindow
{

namespace
{

constexpr char16_t kCollectionStatusKey[] = u"CollectionStatus";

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

bool isFolder(const model::Reflectable* object)
{
    return dynamic_cast<const CBFolder*>(object) != nullptr;
}

} // namespace

ItemListModel::ItemListModel(QObject* parent)
    : QAbstractTableModel(parent)
    , m_statusPath(kCollectionStatusKey)
    , m_uniqueIdPath(u"UniqueID")
    , m_statusIcon(model::ValueTransformers::named(u"CBNumberCollectionStatusIconTransformer"))
{
}

ItemListModel::~ItemListModel() = default;

void ItemListModel::setColumns(std::vector<ListColumn> columns)
{
    beginResetModel();
    m_columns = std::move(columns);
    dropCache();
    endResetModel();
}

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
    if (!m_sort.empty() && m_rows.size() > 1) {
        // Within the reset no view holds rows yet: the order is applied as it is.
        model::ObjectList sorted;
        sorted.reserve(m_rows.size());
        for (const qsizetype position : sortedOrder())
            sorted.push_back(m_rows.at(position));
        m_rows = std::move(sorted);
    }
    dropCache();
    endResetModel();
}

model::Reflectable* ItemListModel::objectAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : nullptr;
}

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
    m_sortPaths.clear();
    for (const SortField& field : m_sort)
        m_sortPaths.emplace_back(field.keyPath);
    resort();
}

void ItemListModel::setTransformerSettings(const model::TransformerSettings& settings)
{
    m_settings = settings;
    if (m_rows.isEmpty())
        return;
    dropCache();
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

std::vector<qsizetype> ItemListModel::sortedOrder() const
{
    return sortedOrder(m_rows, m_sort, m_sortPaths, m_uniqueIdPath);
}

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

std::vector<qsizetype> ItemListModel::sortedOrder(const model::ObjectList& rows,
                                                  const std::vector<SortField>& fields,
                                                  const std::vector<model::KeyPath>& paths,
                                                  const model::KeyPath& uniqueIdPath)
{
    std::vector<SortRow> sortRows;
    sortRows.reserve(size_t(rows.size()));
    for (const model::Reflectable* object : rows) {
        SortRow row;
        row.isFolder = isFolder(object);
        row.keys.reserve(paths.size());
        for (const model::KeyPath& path : paths)
            row.keys.push_back(path.evaluate(*object));
        row.uniqueID = row.isFolder ? static_cast<const CBFolder*>(object)->folderItemUniqueID()
                                    : uniqueIdPath.evaluate(*object).toInt();
        sortRows.push_back(std::move(row));
    }
    return SortPlans::engineFor(fields).sortedOrder(sortRows);
}

void ItemListModel::resort()
{
    if (m_sort.empty() || m_rows.size() < 2)
        return;
    const std::vector<qsizetype> order = sortedOrder();

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    model::ObjectList sorted;
    sorted.reserve(m_rows.size());
    std::vector<int> newRowOf(size_t(m_rows.size()));
    for (size_t position = 0; position < order.size(); ++position) {
        sorted.push_back(m_rows.at(order[position]));
        newRowOf[size_t(order[position])] = int(position);
    }
    std::vector<std::optional<RowCells>> cache(m_cache.size());
    for (size_t old = 0; old < m_cache.size(); ++old)
        cache[size_t(newRowOf[old])] = std::move(m_cache[old]);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after.push_back(this->index(newRowOf[size_t(index.row())], index.column()));
    m_rows = std::move(sorted);
    m_cache = std::move(cache);
    m_rowOf.clear();
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ItemListModel::dropCache()
{
    m_cache.assign(size_t(m_rows.size()), std::nullopt);
    m_computedRows = 0;
    m_rowOf.clear();
}

int ItemListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ItemListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

const ItemListModel::RowCells& ItemListModel::cells(int row) const
{
    std::optional<RowCells>& slot = m_cache[size_t(row)];
    if (!slot) {
        slot = computeCells(*m_rows.at(row));
        ++m_computedRows;
    }
    return *slot;
}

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
        if (column.cell == ListColumn::Cell::Rating) {
            cells.display[i] = int(value.toInt());
            continue;
        }
        if (column.transformer && !folder) {
            value = column.transformer->transform(value, m_settings);
            if (column.transformer->output == model::TransformerOutput::IconName) {
                cells.decoration[i] = value.toString();
                continue;
            }
        }
        cells.display[i] = cellText(column, value);
    }
    if (!folder && m_statusIcon) {
        const model::Value status = m_statusPath.evaluate(object);
        if (!status.isNil())
            cells.statusIcon = m_statusIcon->transform(status, m_settings).toString();
    }
    return cells;
}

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
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= columnCount())
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return cells(index.row()).display[size_t(column)];
    case Qt::EditRole:
        return cells(index.row()).display[size_t(column)];
    case Qt::DecorationRole:
        return cells(index.row()).decoration[size_t(column)];
    case StatusIconRole:
        return column == 0 ? cells(index.row()).statusIcon : QVariant();
    case CoverPathRole:
    case CardTitleRole:
    case CardIssueRole:
    case CardYearRole:
    case FirstLetterRole:
        return column == 0 ? coverRoleData(*m_rows.at(index.row()), role) : QVariant();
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
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Folder rows are shown greyed, as the two-panel layouts draw them.
    if (isFolder(objectAt(index.row())))
        return index.column() == 0 ? flags | Qt::ItemIsEnabled : flags;
    flags |= Qt::ItemIsEnabled;
    // The rating takes clicks on the row's cell; other cells are edited in edit-in-list mode.
    if (index.column() < columnCount() &&
        m_columns[size_t(index.column())].cell == ListColumn::Cell::Rating)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool ItemListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= m_rows.size())
        return false;
    const ListColumn& column = m_columns[size_t(index.column())];
    model::Reflectable* object = m_rows.at(index.row());
    if (column.cell != ListColumn::Cell::Rating || isFolder(object))
        return false;
    column.binding.set(*object, model::Value(qint64(value.toInt())));
    m_cache[size_t(index.row())].reset();
    emit dataChanged(index, index);
    emit itemEdited(index.row());
    return true;
}

} // namespace cv::mainwindow
