#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

class QAbstractItemView;

namespace cv
{

namespace model
{
class NotificationCenter;
}

// The person column of the edit window's credit tables: edited in a combo box whose list the
// window fills from what is typed. Each keystroke posts "PersonComboBoxCellTyped" with the
// editor under "comboBoxCell" (see PersonComboNotifications.h); the delegate is the sender.
// Clicking another cell commits the open editor: the view does that itself when the editor
// loses the focus.
class CBLazyComboBoxCell : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CBLazyComboBoxCell(model::NotificationCenter& notifications,
                                QObject* parent = nullptr);

    // The table the cell edits in, for the window that observes the notifications.
    QAbstractItemView* tableView() const { return m_tableView; }
    void setTableView(QAbstractItemView* view) { m_tableView = view; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

private:
    model::NotificationCenter& m_notifications;
    QPointer<QAbstractItemView> m_tableView;
};

} // namespace cv
