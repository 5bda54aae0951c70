#pragma once

#include <QAbstractTableModel>

namespace cv
{

class FieldNameList;

// The field names window's table: column 0 the editable label, column 1 the built-in name. It
// reads and writes the list only; the list keeps the rules.
class FieldNamesTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit FieldNamesTableModel(FieldNameList& list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    FieldNameList& m_list;
};

} // namespace cv
