#pragma once

#include "ui/CBWindowController.h"
#include "userfields/CBUserDefinedFieldsController.h"

#include <QPointer>

class QLineEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace cv::userfields
{

// The "UserDefinedFields" window: an outline of the fields grouped by the lists they are shown
// in, with their name, type and default; buttons to add a field of each type, remove one and
// move it up or down; fields dragged from group to group; the tab's header title; and a preview
// per list of the controls the edit window will build. A thin view over its controller: OK saves
// through it, Cancel and the close box ask it first.
class CBUserDefinedFieldsWindowController : public CBWindowController
{
    Q_OBJECT
public:
    CBUserDefinedFieldsWindowController(CBUserDefinedFieldsController& controller,
                                        document::UserDefaults& defaults,
                                        QWidget* parent = nullptr);
    ~CBUserDefinedFieldsWindowController() override;

    CBUserDefinedFieldsController& controller() const { return m_controller; }
    QTreeWidget* outline() const { return m_outline; }
    QTabWidget* previewTabs() const { return m_previews; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* removeButton() const { return m_remove; }
    QPushButton* upButton() const { return m_up; }
    QPushButton* downButton() const { return m_down; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLineEdit* headerTitleField() const { return m_headerTitle; }
    // The outline's selected row (the controller's numbering), -1 for none.
    int selectedRow() const;
    void selectRow(int row);

    // The buttons' actions.
    void addField(int fieldType);
    void removeField();
    void moveFieldUp();
    void moveFieldDown();
    void okClicked();
    // The default of a Date field: a calendar with OK, Clear and Cancel.
    void runDatePanel(int row);
    // Drops the copy of `copy` on group `group` before its member at `childIndex` (-1: first).
    void dropCopyOnGroup(int copy, int group, int childIndex);

    // The message with a "Do not show this message again" box, as the window asks it.
    static CheckboxAnswer askWithCheckbox(QWidget* parent, const QString& title,
                                          const QString& message);

public slots:
    void cancelWindow() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void reloadOutline();
    void showPreview();
    void fillPreview(QScrollArea* area, int listType);
    void cellChanged(QTreeWidgetItem* item, int column);

    CBUserDefinedFieldsController& m_controller;
    document::UserDefaults& m_defaults;
    QTreeWidget* m_outline = nullptr;
    QTabWidget* m_previews = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_up = nullptr;
    QPushButton* m_down = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QLineEdit* m_headerTitle = nullptr;
    QList<QScrollArea*> m_previewAreas;
    bool m_filling = false;
    bool m_closing = false;
};

} // namespace cv::userfields
