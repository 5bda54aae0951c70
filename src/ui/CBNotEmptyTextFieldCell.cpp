/*
 * Stores a finished edit, putting kDefaultName in place of an empty text. Only zero length counts
 * as empty: a single space is stored as typed.
 */
#include "ui/CBNotEmptyTextFieldCell.h"

#include <QLineEdit>

namespace cv
{

void CBNotEmptyTextFieldCell::setModelData(QWidget* editor, QAbstractItemModel* model,
                                           const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (line && line->text().isEmpty()) {
        model->setData(index, QString::fromLatin1(kDefaultName), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

} // namespace cv

#include "moc_CBNotEmptyTextFieldCell.cpp"
