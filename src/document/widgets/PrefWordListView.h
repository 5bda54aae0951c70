#pragma once

#include <QWidget>

class QLineEdit;
class QTableView;

namespace cv::document
{

class PrefWordListModel;
class UserDefaults;

// An entry field with an Add button above a list of words kept in one user default; rows are
// reordered by dragging them.
class PrefWordListView : public QWidget
{
    Q_OBJECT
public:
    PrefWordListView(UserDefaults& defaults, const QString& key, int tag, const QString& caption,
                     QWidget* parent = nullptr);

    QLineEdit* input() const { return m_input; }
    QTableView* table() const { return m_table; }
    PrefWordListModel* model() const { return m_model; }

    // Adds the entry field's word to the list (the Add button and Return do this).
    void addTypedWord();

private:
    PrefWordListModel* m_model;
    QLineEdit* m_input;
    QTableView* m_table;
};

} // namespace cv::document
