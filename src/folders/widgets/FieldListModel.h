#pragma once

#include "folders/CBFieldSelection.h"

#include <QAbstractTableModel>

namespace cv
{

// One of the two tables of the field-set dialog over its controller: a drag handle, the field's
// text and, in the chosen table of sort sets, the direction. Drags carry the dragged rows under
// a MIME type naming the table they left; drops go to the controller, which decides.
class FieldListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { GripColumn, FieldColumn, SortOrderColumn };

    static const QString kAvailableFieldsMimeType;
    static const QString kSelectedFieldsMimeType;

    FieldListModel(CBFieldSelection& selection, CBFieldSelection::Table table,
                   QObject* parent = nullptr);

    CBFieldSelection::Table table() const { return m_table; }
    // The field column's header; the chosen table names its set there.
    void setHeaderText(const QString& text);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

signals:
    // A drop moved a field; the dialog selects it where it landed.
    void fieldMoved(const CBFieldSelection::Move& move);

private:
    // The table a drag came from; nothing for data of neither table.
    std::optional<CBFieldSelection::Table> sourceOf(const QMimeData* data) const;
    bool showsSortOrder() const;

    CBFieldSelection& m_selection;
    CBFieldSelection::Table m_table;
    QString m_headerText;
};

} // namespace cv
