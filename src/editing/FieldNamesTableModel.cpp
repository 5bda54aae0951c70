/*
 * Shows the field name list as a two-column Qt table without keeping a copy of its rows. Every
 * read goes straight to the list and every edit is handed to it, so its rules for blank labels
 * apply here too. The way back runs through the list's two signals, which the constructor turns
 * into model signals; an attached view learns of sorting and label changes by that path alone.
 */
#include "editing/FieldNamesTableModel.h"

#include "editing/FieldNameList.h"

#include <QFont>

namespace cv
{

namespace
{
using Column = FieldNameList::Column;
}

FieldNamesTableModel::FieldNamesTableModel(FieldNameList& list, QObject* parent)
    : QAbstractTableModel(parent)
    , m_list(list)
{
    // The list emits this after its rows have already moved, so begin and end follow each other
    // directly. A full reset makes views drop indexes that would now point at other fields.
    connect(&m_list, &FieldNameList::listReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    // The whole row is reported without naming roles, which Qt takes as all of them: a new label
    // can also switch the bold font.
    connect(&m_list, &FieldNameList::rowChanged, this,
            [this](int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); });
}

int FieldNamesTableModel::rowCount(const QModelIndex& parent) const
{
    // Rows have no children; a count under a valid parent would make the table look like a tree.
    return parent.isValid() ? 0 : m_list.count();
}

int FieldNamesTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant FieldNamesTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_list.count())
        return {};
    const auto column = Column(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_list.text(index.row(), column);
    case Qt::FontRole:
        // A renamed field stands out, so the user sees at a glance what differs from the
        // built-in names.
        if (column == Column::FieldName && m_list.isRenamed(index.row())) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    default:
        return {};
    }
}

bool FieldNamesTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || Column(index.column()) != Column::FieldName)
        return false;
    // No dataChanged here: the list emits rowChanged when the label really changes, and the
    // constructor's connection passes it on.
    return m_list.setFieldName(index.row(), value.toString());
}

Qt::ItemFlags FieldNamesTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (Column(index.column()) == Column::FieldName)
        result |= Qt::ItemIsEditable;
    return result;
}

QVariant FieldNamesTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return Column(section) == Column::FieldName ? QStringLiteral("Field Name")
                                                : QStringLiteral("Original Name");
}

} // namespace cv

#include "moc_FieldNamesTableModel.cpp"
