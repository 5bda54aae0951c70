#pragma once

#include "userfields/CBLoanManagerController.h"

#include <QAbstractTableModel>

namespace cv::userfields
{

// One of the loan manager's tables: a row per loan of the controller's list, a column per loan
// key. Outstanding rows can be dragged; both tables take them, and the controller decides.
class LoanTableModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The drag type of outstanding rows.
    static constexpr char kDragType[] = "application/x-outstandingLoansDragDrop";

    struct Column {
        QString key;
        QString title;
    };

    LoanTableModel(CBLoanManagerController& controller, CBLoanManagerController::Table table,
                   QList<Column> columns, QObject* parent = nullptr);

    const QList<Column>& columns() const { return m_columns; }
    CBLoanManagerController::Table table() const { return m_table; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDragActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

private:
    CBLoanManagerController& m_controller;
    CBLoanManagerController::Table m_table;
    QList<Column> m_columns;
};

} // namespace cv::userfields
