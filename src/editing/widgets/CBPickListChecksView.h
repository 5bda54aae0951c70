#pragma once

#include <QWidget>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStringListModel;

namespace cv
{

class PickListChecks;

// The genres or the tags in the edit window: a box per value, mixed where the edited items
// differ, and a field to add a value by name.
class CBPickListChecksView : public QWidget
{
    Q_OBJECT
public:
    CBPickListChecksView(const QString& title, QWidget* parent = nullptr);

    // Shows the values of `checks` (nullptr: none).
    void setChecks(PickListChecks* checks, bool editingMultiple);

    QListWidget* list() const { return m_list; }
    QLineEdit* newValueField() const { return m_newValue; }
    QPushButton* addButton() const { return m_add; }

private:
    void reload();
    void itemChanged(QListWidgetItem* item);
    void addTyped();

    PickListChecks* m_checks = nullptr;
    bool m_multiple = false;
    bool m_loading = false;
    QListWidget* m_list = nullptr;
    QLineEdit* m_newValue = nullptr;
    QPushButton* m_add = nullptr;
    // The values' names, which the field completes from.
    QStringListModel* m_names = nullptr;
};

} // namespace cv
