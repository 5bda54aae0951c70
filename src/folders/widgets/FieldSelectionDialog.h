#pragma once

#include "folders/CBFieldSelection.h"
#include "ui/CBWindowController.h"

#include <functional>

class QComboBox;
class QPushButton;
class QTableView;

namespace cv
{

class FieldListModel;

// The field-set dialog: the presets with add, copy, remove and rename, the available and the
// chosen fields side by side, moved by dragging, by the Delete keys and by the space bar. It
// shows what its controller holds and forwards the user's actions to it; OK commits through it,
// Cancel writes nothing.
class FieldSelectionDialog : public CBWindowController
{
    Q_OBJECT
public:
    // `selection` must outlive the dialog.
    explicit FieldSelectionDialog(CBFieldSelection& selection, QWidget* parent = nullptr);

    QTableView* availableFields() const { return m_availableFields; }
    QTableView* selectedFields() const { return m_selectedFields; }
    FieldListModel* availableModel() const { return m_availableModel; }
    FieldListModel* selectedModel() const { return m_selectedModel; }
    QComboBox* setCombo() const { return m_setCombo; }

public slots:
    void commitWindow() override;
    void addFieldSet();
    void copyFieldSet();
    void removeFieldSet();
    void editFieldSetName();

signals:
    // The help button asks for the manual page with this tag.
    void helpRequested(int tag);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableView* makeTable(FieldListModel* model);
    void showFieldSets();
    void showMove(const CBFieldSelection::Move& move);
    void selectRow(CBFieldSelection::Table table, int row);
    void showRenamePanel(const QString& title);

    CBFieldSelection& m_selection;
    FieldListModel* m_availableModel;
    FieldListModel* m_selectedModel;
    QTableView* m_availableFields = nullptr;
    QTableView* m_selectedFields = nullptr;
    QComboBox* m_setCombo = nullptr;
    QPushButton* m_copyButton = nullptr;
    QPushButton* m_removeButton = nullptr;
    QPushButton* m_renameButton = nullptr;
};

// Runs the field-set dialog of `type` (0 columns, 1 sort fields, 2 folder levels) modally on
// `parent` and answers its result code; on OK the sets are stored, so the caller rebuilds its
// columns, sorting or folders. `openHelp` is given the manual page of the help button.
int runFieldSelection(int type, const QString& prefPostFix, PreferenceStore& document,
                      const CBApplicationDelegate* registry, QWidget* parent = nullptr,
                      const std::function<void(int tag)>& openHelp = {});

} // namespace cv
