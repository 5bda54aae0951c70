/*
 * Shows one of the controller's loan lists as a Qt table. The model keeps only its column list;
 * loans and their number are read from the controller on each call, and the controller's reload
 * signal resets the model. Drag data holds row numbers rather than loans, and a drop hands those
 * numbers with this model's table to the controller, so no rows are moved here.
 */
#include "userfields/widgets/LoanTableModel.h"

#include "model/entities/CBLoan.h"

#include <QBrush>
#include <QDateTime>
#include <QMimeData>

namespace cv::userfields
{

namespace
{

// Reads back the text that mimeData writes. "3,1,3" gives 3 and 1: the order is kept, repeats and
// parts that are not numbers are left out, and empty data gives an empty list.
QList<int> rowsOf(const QMimeData* data)
{
    QList<int> rows;
    const QString text = QString::fromLatin1(data->data(QLatin1String(LoanTableModel::kDragType)));
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int row = part.toInt(&ok);
        if (ok && !rows.contains(row))
            rows << row;
    }
    return rows;
}

} // namespace

LoanTableModel::LoanTableModel(CBLoanManagerController& controller,
                               CBLoanManagerController::Table table, QList<Column> columns,
                               QObject* parent)
    : QAbstractTableModel(parent)
    , m_controller(controller)
    , m_table(table)
    , m_columns(std::move(columns))
{
    // Nothing is cached here, so no work is needed between the two calls; the reset alone makes
    // the views drop their old indexes and read again.
    connect(&m_controller, &CBLoanManagerController::tablesReloaded, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int LoanTableModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_controller.loans(m_table).size());
}

int LoanTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant LoanTableModel::data(const QModelIndex& index, int role) const
{
    const auto& loans = m_controller.loans(m_table);
    // The loan list is indexed unchecked below, so a row past its end has to stop here.
    if (!index.isValid() || index.row() >= int(loans.size()) || index.column() >= m_columns.size())
        return {};
    const model::CBLoan& loan = *loans[std::size_t(index.row())];
    // History rows fall through to the next test and get no colour, which leaves the choice to the
    // view.
    if (role == Qt::ForegroundRole && m_table == CBLoanManagerController::Table::Outstanding)
        return QBrush(m_controller.isOverdue(loan) ? Qt::red : Qt::black);
    if (role != Qt::DisplayRole)
        return {};
    const QString& key = m_columns[index.column()].key;
    // A column without a key still has its title, but its cells stay empty.
    if (key.isEmpty())
        return {};
    const model::Value value = loan.valueForKey(key);
    // The value itself picks the format: what converts to a valid date is shown as a short date,
    // anything else as text. The day is the local one, so 23:30 UTC on the 1st shows as the 2nd at
    // UTC+2.
    const QDateTime date = value.toDateTime();
    if (date.isValid())
        return QLocale().toString(date.toLocalTime().date(), QLocale::ShortFormat);
    return value.toString();
}

QVariant LoanTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_columns.size())
        return m_columns[section].title;
    return {};
}

Qt::ItemFlags LoanTableModel::flags(const QModelIndex& index) const
{
    // The drop flag is set for an invalid index too, so the empty area of a table also takes a
    // drop.
    Qt::ItemFlags flags = QAbstractTableModel::flags(index) | Qt::ItemIsDropEnabled;
    if (index.isValid() && m_table == CBLoanManagerController::Table::Outstanding)
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}

Qt::DropActions LoanTableModel::supportedDragActions() const
{
    return m_table == CBLoanManagerController::Table::Outstanding ? Qt::MoveAction
                                                                  : Qt::IgnoreAction;
}

QStringList LoanTableModel::mimeTypes() const
{
    return {QLatin1String(kDragType)};
}

QMimeData* LoanTableModel::mimeData(const QModelIndexList& indexes) const
{
    QStringList rows;
    for (const QModelIndex& index : indexes) {
        // A view passes an index per selected cell, so a row selected across four columns comes
        // four times and is written once.
        const QString row = QString::number(index.row());
        if (!rows.contains(row))
            rows << row;
    }
    auto* data = new QMimeData;
    data->setData(QLatin1String(kDragType), rows.join(QLatin1Char(',')).toLatin1());
    return data;
}

bool LoanTableModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int,
                                     const QModelIndex&) const
{
    return data && data->hasFormat(QLatin1String(kDragType));
}

bool LoanTableModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                  const QModelIndex& parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    // The drop position is ignored; only the table matters, and the controller's answer becomes
    // the result.
    return m_controller.dropOutstandingRows(m_table, rowsOf(data));
}

} // namespace cv::userfields

#include "moc_LoanTableModel.cpp"
