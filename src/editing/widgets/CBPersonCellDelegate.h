#pragma once

#include "editing/PersonColumns.h"

#include <QStyledItemDelegate>

#include <map>
#include <memory>

namespace cv
{

class PersonTableModel;

namespace model
{
class ObjectContext;
}

// The cell editors of a person table: plain text, or an autocompleting field whose completions
// come from the store (pick-list columns) or from a fixed list (the roles).
class CBPersonCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    CBPersonCellDelegate(const PersonTableModel& model, model::ObjectContext* context,
                         QStringList fixedList, QObject* parent = nullptr);
    ~CBPersonCellDelegate() override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    // A fixed-list cell (the role) takes only a name of its list, in the list's spelling; a
    // text that begins only one name is completed to it. Anything else leaves the cell as it
    // was and is reported by notInList.
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

    // The completions the cell of `column` offers for `typed`.
    QStringList completions(int column, const QString& typed) const;

signals:
    void notInList(const QString& typed) const;

private:
    const CompletionSource* sourceFor(int column) const;

    const PersonTableModel& m_model;
    model::ObjectContext* m_context;
    QStringList m_fixedList;
    mutable std::map<int, std::unique_ptr<PersonCellCompletion>> m_sources;
};

} // namespace cv
