/*
 * Presents a list of records as a Qt table, one record per row, with the row order stored in each
 * record's Rank. setRows sorts by Rank; moving and removing rows change m_rows first and then
 * renumber, so list order and Rank agree again afterwards. Cells are read and written through the
 * key path of their column, which columnAt looks up in PersonColumns. A drag carries only row
 * numbers, and dropMimeData performs the move on this model itself.
 */
#include "editing/PersonTableModel.h"

#include "foundation/RankReorder.h"
#include "model/core/Reflectable.h"
#include "model/core/Value.h"

#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QIODevice>
#include <QMimeData>

#include <algorithm>
#include <optional>

namespace cv
{
namespace
{

const QString kRank = QStringLiteral("Rank");

// Shared by flags() and setData(), so a cell that cannot be opened for editing also refuses a
// write from code.
bool isEditable(PersonColumns::EditType type)
{
    using PersonColumns::EditType;
    return type == EditType::TextField || type == EditType::FixedList ||
           type == EditType::PickList || type == EditType::PickListFiltered ||
           type == EditType::DateField;
}

struct Mark {
    QString glyph;
    QString tip;
};

// The handle and the remove column have edit type None and are known by their keys; the other
// marked columns are known by their Button type.
std::optional<Mark> markOf(const PersonColumns::Column& column)
{
    if (column.key == u"Dragging")
        return Mark{QStringLiteral("\u2261"), PersonTableModel::tr("Drag to reorder")};
    if (column.key == PersonColumns::removeColumnKey())
        return Mark{QStringLiteral("\u2715"), PersonTableModel::tr("Remove")};
    if (column.editType == PersonColumns::EditType::Button)
        return Mark{QStringLiteral("\u270E"), PersonTableModel::tr("Edit in the pick list")};
    return std::nullopt;
}

} // namespace

PersonTableModel::PersonTableModel(QStringList columnKeys, QString tableName, QString documentId,
                                   QObject* parent)
    : QAbstractTableModel(parent)
    , m_keys(std::move(columnKeys))
    , m_tableName(std::move(tableName))
    , m_documentId(std::move(documentId))
{
}

void PersonTableModel::setRows(QList<model::Reflectable*> rows)
{
    // Sorting happens inside the reset, so a view never sees the rows in the order they were
    // passed.
    beginResetModel();
    m_rows = std::move(rows);
    sortByRank();
    endResetModel();
}

void PersonTableModel::sortByRank()
{
    // The sort is stable: records with equal ranks keep the order in which they were passed. Ranks
    // are only read here, so loading a table does not modify its records.
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [](const model::Reflectable* a, const model::Reflectable* b) {
                         return a->valueForKey(kRank).toInt() < b->valueForKey(kRank).toInt();
                     });
}

// Writes ranks from 0 without gaps into every record, changed or not. When the middle one of ranks
// 0, 1, 2 is removed, the last record goes from 2 to 1.
void PersonTableModel::renumber()
{
    qint64 rank = 0;
    for (model::Reflectable* row : std::as_const(m_rows))
        row->setValueForKey(kRank, model::Value(rank++));
}

PersonColumns::Column PersonTableModel::columnAt(int column) const
{
    if (column == removeColumn())
        return PersonColumns::Column{PersonColumns::removeColumnKey(), {}, {}, 20,   20,
                                     PersonColumns::EditType::None,    {}, 0,  false};
    // value() gives an empty key for a column out of range, which ends as an empty, uneditable
    // record instead of a failed access.
    return PersonColumns::column(m_keys.value(column));
}

QString PersonTableModel::dragType() const
{
    // Table name and document id are part of the type itself, so a comparison of formats is enough
    // to tell where dragged rows come from.
    return QStringLiteral("application/x-comicvardex-rows.%1.%2").arg(m_tableName, m_documentId);
}

int PersonTableModel::rowCount(const QModelIndex& parent) const
{
    // Cells have no children, so a valid parent must report no rows; the column count follows the
    // same rule.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PersonTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_keys.size()) + 1;
}

QVariant PersonTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const PersonColumns::Column column = columnAt(index.column());
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        // The handle and the buttons are drawn as marks, so a user sees what to click or drag.
        if (const std::optional<Mark> shown = markOf(column))
            return role == Qt::DisplayRole ? shown->glyph : shown->tip;
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    // Handle and button columns can have a key path, such as EditIcon, that is not to be read as
    // cell text. Their display and tooltip roles were answered above, so this mainly ends requests
    // for the edit role.
    if (column.keyPath.isEmpty() || column.editType == PersonColumns::EditType::Button ||
        column.key == u"Dragging")
        return {};
    const model::Value value = m_rows.at(index.row())->valueForKeyPath(column.keyPath);
    // A date editor receives a real date, or an invalid variant when none is set; for display the
    // value goes out as text.
    if (column.editType == PersonColumns::EditType::DateField && role == Qt::EditRole)
        return value.isNil() ? QVariant() : QVariant(value.toDateTime().date());
    return value.toString();
}

QVariant PersonTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return columnAt(section).header;
}

Qt::ItemFlags PersonTableModel::flags(const QModelIndex& index) const
{
    // Drops are enabled for the invalid index too, so the empty area around the rows accepts them.
    Qt::ItemFlags flags = QAbstractTableModel::flags(index) | Qt::ItemIsDropEnabled;
    if (!index.isValid())
        return flags;
    flags |= Qt::ItemIsDragEnabled;
    if (isEditable(columnAt(index.column()).editType))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool PersonTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const PersonColumns::Column column = columnAt(index.column());
    if (!isEditable(column.editType))
        return false;
    model::Reflectable* row = m_rows.at(index.row());
    if (column.editType == PersonColumns::EditType::DateField) {
        // No date (the calendar's Clear) removes it.
        const QDate date = value.toDate();
        // The field holds a date with time, so the chosen day is stored as its midnight.
        row->setValueForKeyPath(column.keyPath, date.isValid()
                                                    ? model::Value(QDateTime(date, QTime(0, 0)))
                                                    : model::Value());
    } else {
        const std::optional<QString> text = PersonColumns::cellWrite(column, value.toString());
        if (!text)
            return false; // a required cell keeps its value
        row->setValueForKeyPath(column.keyPath, model::Value(*text));
    }
    emit dataChanged(index, index);
    return true;
}

QStringList PersonTableModel::mimeTypes() const
{
    return {dragType()};
}

QMimeData* PersonTableModel::mimeData(const QModelIndexList& indexes) const
{
    QList<qsizetype> rows;
    for (const QModelIndex& index : indexes) {
        // A selected row arrives as one index per cell. Cells in rows 2, 2, 2 and 5 are reduced to
        // the row numbers 2 and 5.
        if (index.isValid() && !rows.contains(index.row()))
            rows.append(index.row());
    }
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << rows;
    auto* data = new QMimeData;
    data->setData(dragType(), bytes);
    return data;
}

bool PersonTableModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                       const QModelIndex&) const
{
    // Rows of another table or another database are not taken.
    return data && action == Qt::MoveAction && data->hasFormat(dragType());
}

bool PersonTableModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row,
                                    int column, const QModelIndex& parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    QList<qsizetype> dragged;
    QDataStream stream(data->data(dragType()));
    stream >> dragged;
    // A payload that does not decode or names no rows leaves the order and the ranks untouched.
    if (stream.status() != QDataStream::Ok || dragged.isEmpty())
        return false;
    // A drop on a row goes in front of it.
    const qsizetype dropRow = row >= 0 ? row : (parent.isValid() ? parent.row() : rowCount());
    // For a drop on empty space Qt passes row -1 and no valid parent, so the target is the row
    // count, the end of the table.
    moveRows(dragged, dropRow);
    // The rows are moved here; the view must not remove the dragged ones again.
    return false;
}

void PersonTableModel::moveRows(const QList<qsizetype>& draggedRows, qsizetype dropRow)
{
    // The result lists old row numbers in their new order: 2, 0, 1 puts the former third row
    // first.
    const QList<qsizetype> order = RankReorder::reorderedRows(m_rows.size(), draggedRows, dropRow);
    // One reset covers any number of scattered rows, but views lose their selection with it.
    beginResetModel();
    QList<model::Reflectable*> reordered;
    for (const qsizetype row : order)
        reordered.append(m_rows.at(row));
    m_rows = std::move(reordered);
    renumber();
    endResetModel();
}

void PersonTableModel::removeRecord(int row, const std::function<void(model::Reflectable&)>& remove)
{
    if (row < 0 || row >= m_rows.size())
        return;
    // The row leaves the model before the callback runs, so the callback may destroy the record:
    // nothing here uses it afterwards, and renumber() sees only the remaining ones.
    beginRemoveRows({}, row, row);
    model::Reflectable* record = m_rows.takeAt(row);
    endRemoveRows();
    if (remove)
        remove(*record);
    renumber();
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

} // namespace cv

#include "moc_PersonTableModel.cpp"
