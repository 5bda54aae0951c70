#pragma once

#include <QStyledItemDelegate>

namespace cv
{

// A text cell that never stores an empty name: an edit that ends empty stores "New Field",
// the name new user-defined fields start with.
class CBNotEmptyTextFieldCell : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr char kDefaultName[] = "New Field";

    using QStyledItemDelegate::QStyledItemDelegate;

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
};

} // namespace cv
