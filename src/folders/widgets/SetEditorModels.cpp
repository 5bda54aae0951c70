/*
 * Two item models that hold no rows themselves: a view's questions are passed on to the callbacks
 * in their Source, which read the owner's live data. Since the models cannot notice a change in
 * that data, the owner calls reload() after one. A drag leaves EditorRowsModel through mimeData(),
 * is recognised again by dragged(), and ends in the drop callback, which does the whole move.
 */
#include "folders/widgets/SetEditorModels.h"

#include "folders/DraggedRows.h"

#include <QMimeData>

namespace cv
{

SetNamesModel::SetNamesModel(Source source, QObject* parent)
    : QAbstractListModel(parent)
    , m_source(std::move(source))
{
}

void SetNamesModel::reload()
{
    // Nothing happens between the two calls because the data has already changed by now. The reset
    // makes attached views read it again, and it also clears their selection and current row.
    beginResetModel();
    endResetModel();
}

int SetNamesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_source.count();
}

QVariant SetNamesModel::data(const QModelIndex& index, int role) const
{
    // The row is compared with the live count, so an index from before the list shrank gives an
    // empty value instead of reaching the callback.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // EditRole returns the same text, so the in-place editor opens with the current name.
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_source.name(index.row());
    return {};
}

Qt::ItemFlags SetNamesModel::flags(const QModelIndex& index) const
{
    return QAbstractListModel::flags(index) |
           (index.isValid() ? Qt::ItemIsEditable : Qt::NoItemFlags);
}

bool SetNamesModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    return m_source.rename(index.row(), value.toString());
}

const QString EditorRowsModel::kMimeType = QStringLiteral("application/x-comicvardex-set-rows");

EditorRowsModel::EditorRowsModel(Source source, QObject* parent)
    : QAbstractTableModel(parent)
    , m_source(std::move(source))
{
}

void EditorRowsModel::reload()
{
    beginResetModel();
    endResetModel();
}

int EditorRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_source.rowCount();
}

int EditorRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_source.headers.size());
}

QVariant EditorRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // An empty value keeps the view from drawing a check box; even Qt::Unchecked would make one
    // appear.
    if (role == Qt::CheckStateRole && !m_source.checkableColumns.contains(index.column()))
        return {};
    if (role != Qt::DisplayRole && role != Qt::CheckStateRole)
        return {};
    return m_source.data(index.row(), index.column(), role);
}

QVariant EditorRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= m_source.headers.size())
        return {};
    return m_source.headers.at(section);
}

Qt::ItemFlags EditorRowsModel::flags(const QModelIndex& index) const
{
    // The invalid index stands for the empty space below the rows, where a drop means "at the
    // end". Rows lack the drop flag, so the view aims at the gaps between them.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (m_source.checkableColumns.contains(index.column()))
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool EditorRowsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // setChecked may be left unset in the Source, and calling an empty std::function throws.
    if (!index.isValid() || role != Qt::CheckStateRole ||
        !m_source.checkableColumns.contains(index.column()) || !m_source.setChecked)
        return false;
    const bool checked = value.toInt() == Qt::Checked;
    if (!m_source.setChecked(index.row(), index.column(), checked))
        return false;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::DropActions EditorRowsModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

QStringList EditorRowsModel::mimeTypes() const
{
    return {kMimeType};
}

QMimeData* EditorRowsModel::mimeData(const QModelIndexList& indexes) const
{
    return DraggedRows::encodeIndexes(kMimeType, m_source.scope, indexes);
}

std::optional<std::pair<int, QList<int>>> EditorRowsModel::dragged(const QMimeData* data) const
{
    // The first scope that decodes wins and supplies its tag; when none does, the drag is refused.
    for (const auto& [scope, tag] : m_source.acceptedScopes) {
        if (auto rows = DraggedRows::decode(data, kMimeType, scope))
            return std::pair(tag, *rows);
    }
    return std::nullopt;
}

bool EditorRowsModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                      const QModelIndex&) const
{
    return action == Qt::MoveAction && m_source.drop && dragged(data).has_value();
}

bool EditorRowsModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row,
                                   int column, const QModelIndex& parent)
{
    // Passing this check means dragged() has a value, which the dereference below relies on.
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    const auto [tag, rows] = *dragged(data);
    // A drop onto a row lands above it; on the empty space below the rows, at the end.
    const int dropRow = row >= 0 ? row : (parent.isValid() ? parent.row() : -1);
    // A drop in the gap above row 2 arrives as 2 and stays 2; one on row 3 itself arrives as -1
    // with that parent and becomes 3; one on empty space stays -1.
    return m_source.drop(tag, rows, dropRow);
}

} // namespace cv

#include "moc_SetEditorModels.cpp"
