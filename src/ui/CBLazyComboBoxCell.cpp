/*
 * Supplies the cell editor for a column whose suggestions come from elsewhere: an editable combo
 * box without a completer or items of its own. Each edit the user makes is posted with the box and
 * the text, so that an observer can fill that box's list. Loading and storing the cell's value
 * stay with the base delegate.
 */
#include "ui/CBLazyComboBoxCell.h"

#include "model/core/NotificationCenter.h"
#include "ui/PersonComboNotifications.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

namespace cv
{

namespace Names = PersonComboNotifications;

CBLazyComboBoxCell::CBLazyComboBoxCell(model::NotificationCenter& notifications, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_notifications(notifications)
{
}

QWidget* CBLazyComboBoxCell::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                          const QModelIndex&) const
{
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr); // the window offers the completions
    box->setFrame(false);
    // textEdited() reports only the user's edits, so text set by program posts nothing.
    connect(box->lineEdit(), &QLineEdit::textEdited, this, [this, box](const QString& text) {
        m_notifications.post(
            QString::fromLatin1(Names::kTyped), this,
            {{QString::fromLatin1(Names::kComboBoxCell), QVariant::fromValue<QObject*>(box)},
             {QString::fromLatin1(Names::kTypedText), text}});
    });
    return box;
}

} // namespace cv

#include "moc_CBLazyComboBoxCell.cpp"
