#pragma once

#include "editing/PersonColumns.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

#include <functional>

namespace cv
{

namespace model
{
class Reflectable;
}

// A person table of the edit window (credits, characters): one row per record in rank order,
// the columns of its keys and a "Remove" column at the end. Cells write through to the records;
// a required cell emptied keeps its value. Rows are dragged only within the same table of the same
// database (a private drag type for each), and a drop renumbers the ranks from 0.
class PersonTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    PersonTableModel(QStringList columnKeys, QString tableName, QString documentId,
                     QObject* parent = nullptr);

    // The records shown; sorted by their "Rank".
    void setRows(QList<model::Reflectable*> rows);
    const QList<model::Reflectable*>& rows() const { return m_rows; }
    PersonColumns::Column columnAt(int column) const;
    int removeColumn() const { return int(m_keys.size()); }

    // The drag type of this table in this database.
    QString dragType() const;

    // Removes a row through `remove` (which deletes the record) and renumbers the others from 0.
    void removeRecord(int row, const std::function<void(model::Reflectable&)>& remove);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    // Rows dropped in front of `dropRow`: ranks from 0 in the new order.
    void moveRows(const QList<qsizetype>& draggedRows, qsizetype dropRow);

private:
    void sortByRank();
    void renumber();

    QStringList m_keys;
    QString m_tableName;
    QString m_documentId;
    QList<model::Reflectable*> m_rows;
};

} // namespace cv
