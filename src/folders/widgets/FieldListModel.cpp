/*
 * Presents one of the two tables of a shared CBFieldSelection to a view, keeping no rows of its
 * own: reads, edits and drops all go to the selection, and its fieldsChanged signal resets the
 * model. A drag is labelled with a MIME type naming the table it came from, which the receiving
 * model uses to decide whether to accept it and where to take the field from. The selection is
 * held by reference and must outlive the model.
 */
#include "folders/widgets/FieldListModel.h"

#include "folders/DraggedRows.h"

#include <QMimeData>
#include <QPainter>
#include <QPixmap>

namespace cv
{

namespace
{

using Table = CBFieldSelection::Table;

// data() hands out these words and setData() compares against them, so both must use the same
// constants.
const QString kAscending = QStringLiteral("ascending");
const QString kDescending = QStringLiteral("descending");

// The drag handle: three short bars, drawn once in the palette's text colour.
QPixmap gripImage()
{
    // Built on the first call rather than at load time, since a QPixmap needs the running GUI
    // application.
    static const QPixmap image = [] {
        QPixmap pixmap(12, 12);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(128, 128, 128));
        for (int y : {2, 5, 8})
            painter.drawRect(1, y, 10, 2);
        return pixmap;
    }();
    return image;
}

} // namespace

const QString FieldListModel::kAvailableFieldsMimeType =
    QStringLiteral("application/x-comicvardex-available-fields");
const QString FieldListModel::kSelectedFieldsMimeType =
    QStringLiteral("application/x-comicvardex-selected-fields");

FieldListModel::FieldListModel(CBFieldSelection& selection, Table table, QObject* parent)
    : QAbstractTableModel(parent)
    , m_selection(selection)
    , m_table(table)
{
    // A full reset also covers a change in the number of columns, at the price of the view's
    // selection and persistent indexes.
    connect(&m_selection, &CBFieldSelection::fieldsChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

// An empty text brings back the table's default title in headerData().
void FieldListModel::setHeaderText(const QString& text)
{
    if (text == m_headerText)
        return;
    m_headerText = text;
    emit headerDataChanged(Qt::Horizontal, FieldColumn, FieldColumn);
}

bool FieldListModel::showsSortOrder() const
{
    return m_table == Table::Selected && m_selection.showsSortOrder();
}

int FieldListModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : m_selection.rowCount(m_table);
}

int FieldListModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return showsSortOrder() ? 3 : 2;
}

QVariant FieldListModel::data(const QModelIndex& index, int role) const
{
    // Also turns away an index whose row has since gone from the selection.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (index.column()) {
    case GripColumn:
        return role == Qt::DecorationRole ? QVariant(gripImage()) : QVariant();
    case FieldColumn:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return m_selection.fieldText(m_selection.fieldAt(m_table, index.row()));
        return {};
    case SortOrderColumn:
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            // A row without a sort order gives an empty cell. The edit role returns the shown
            // word, so an editor starts from the current value.
            const auto ascending = m_selection.ascendingAt(index.row());
            return ascending ? QVariant(*ascending ? kAscending : kDescending) : QVariant();
        }
        return {};
    default:
        return {};
    }
}

QVariant FieldListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case FieldColumn:
        if (!m_headerText.isEmpty())
            return m_headerText;
        return m_table == Table::Available ? tr("Available Fields") : tr("Chosen Fields");
    case SortOrderColumn:
        return tr("Order");
    default:
        // Keeps the grip column's heading blank; the base class would show a section number.
        return QString();
    }
}

Qt::ItemFlags FieldListModel::flags(const QModelIndex& index) const
{
    // Only the root takes drops, so the view aims between rows or at the empty space rather than
    // onto a cell.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (index.column() == SortOrderColumn && showsSortOrder())
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool FieldListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != SortOrderColumn || role != Qt::EditRole)
        return false;
    // The match is exact: "ascending" sets true, and other text, "Ascending" included, sets false.
    return m_selection.setAscendingAt(index.row(), value.toString() == kAscending);
}

Qt::DropActions FieldListModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

// The types this table accepts, not those it produces. The chosen table also lists its own type,
// which lets its rows be reordered; the available table takes only chosen fields back.
QStringList FieldListModel::mimeTypes() const
{
    if (m_table == Table::Available)
        return {kSelectedFieldsMimeType};
    return {kAvailableFieldsMimeType, kSelectedFieldsMimeType};
}

QMimeData* FieldListModel::mimeData(const QModelIndexList& indexes) const
{
    const QString type =
        m_table == Table::Available ? kAvailableFieldsMimeType : kSelectedFieldsMimeType;
    return DraggedRows::encodeIndexes(type, QString(), indexes);
}

std::optional<Table> FieldListModel::sourceOf(const QMimeData* data) const
{
    if (!data)
        return std::nullopt;
    // Data carrying both types counts as coming from the chosen table.
    if (data->hasFormat(kSelectedFieldsMimeType))
        return Table::Selected;
    if (data->hasFormat(kAvailableFieldsMimeType))
        return Table::Available;
    return std::nullopt;
}

// The answer depends on the action and the two tables alone; the position is ignored.
bool FieldListModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                     const QModelIndex&) const
{
    const auto source = sourceOf(data);
    return action == Qt::MoveAction && source && CBFieldSelection::acceptsDrop(*source, m_table);
}

bool FieldListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                  const QModelIndex& parent)
{
    // Passing this check also guarantees that sourceOf() has a value to dereference below.
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    const Table source = *sourceOf(data);
    const QString type =
        source == Table::Available ? kAvailableFieldsMimeType : kSelectedFieldsMimeType;
    const auto rows = DraggedRows::decode(data, type, QString());
    if (!rows)
        return false;
    // A drop on a row lands above it; on the empty space below the rows, at the end.
    const int dropRow = row >= 0 ? row : (parent.isValid() ? parent.row() : -1);
    // Only the first decoded row is moved, even if several were dragged. A drop between rows at 2
    // passes 2, one on row 4 passes 4, and one below the rows passes -1.
    const auto move = m_selection.moveField(source, m_table, rows->constFirst(), dropRow);
    if (!move)
        return false;
    // Sent only after the selection has carried out the move, so listeners see the new order.
    emit fieldMoved(*move);
    // The controller moved the field; the dragging view's removeRows() after a move does nothing,
    // as this model removes no rows on request.
    return true;
}

} // namespace cv

#include "moc_FieldListModel.cpp"
