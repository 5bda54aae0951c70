#pragma once

#include "editing/EditSession.h"
#include "editing/FieldRules.h"
#include "editing/widgets/SavingProgress.h"
#include "ui/CBWindowController.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

class QFormLayout;
class QLabel;
class QPushButton;
class QTabWidget;

namespace cv
{

class Alerts;
class CBApplicationDelegate;
class CBClearableTextField;

namespace model
{
class CBCollectible;
}

// The edit window of one item or of several items at once. It runs one edit (begin, load the
// view, save the view, end) inside one undo group of the database, shows the hint lines and
// "[var]" of multiple edit, and loads and saves its fields by their rows (FieldRules). A product
// window adds its fields and tabs; the base has the title field, OK, Cancel, Previous and Next.
class CBEditItemWindow : public CBWindowController
{
    Q_OBJECT
public:
    using Items = QList<model::CBCollectible*>;

    // What the window needs of the document that opened it. Every hook may be left empty.
    struct Host {
        QString collectibleName = QStringLiteral("Comic");
        // Turns the items' changed pick-list texts into pick-list values on OK.
        const CBApplicationDelegate* metadata = nullptr;
        std::function<void()> saveDocument;
        // Runs the work with the database's undo registration off, then as it was.
        std::function<void(const std::function<void()>& work)> withoutUndo;
        // Cancel of a manual add: takes the new item out again.
        std::function<void()> removeAddedItem;
        // Previous or Next has saved the manually added item and moved on from it.
        std::function<void()> keepAddedItem;
        std::function<bool(int step)> canSelectNeighbour;
        // Moves the document's edited selection; answers the items then edited.
        std::function<std::optional<Items>(int step)> selectNeighbour;
        // After Previous or Next: the main window's item list shows the items now edited.
        std::function<void(const Items& items)> followSelection;
    };

    CBEditItemWindow(Items items, QUndoStack& undoStack, Alerts& alerts, Host host,
                     QWidget* parent = nullptr);
    ~CBEditItemWindow() override;

    // Begins the edit: opens the undo group, starts the items' edit and loads the view. Refused
    // while an edit is open and after OK or Cancel.
    bool prepareItemForBeginEdit() override;
    bool prepareItemForEndEdit() override;

    void setAddedManually(bool added) { m_session.setAddedManually(added); }
    void setConfirmOnCancel(bool confirm) { m_session.setConfirmOnCancel(confirm); }

    bool isEditingMultiple() const { return m_items.size() > 1; }
    bool isEditingSingleItem() const { return m_items.size() == 1; }
    const Items& selectedCollectibles() const { return m_items; }
    // Whether an edited item or the view holds changes that Cancel would discard.
    bool isSomethingUpdated() const { return m_session.isSomethingUpdated(); }

    // Adds a field for `row` under `label` to `form` (the main tab's when none is given) and
    // answers its control; its value is loaded and saved with the other fields.
    QWidget* addField(const FieldRow& row, const QString& label, QFormLayout* form = nullptr);
    QWidget* control(const QString& key) const { return m_controls.value(key); }

    // The label the form shows beside the control of `key` ("Title" for the title).
    QLabel* labelOf(const QString& key) const;

    // Adds a tab named `title` with a form of its own; answers the form.
    QFormLayout* addFormTab(const QString& title, const QString& identifier);

    CBClearableTextField* titleField() const { return m_titleField; }
    QTabWidget* tabView() const { return m_tabs; }
    QList<QLabel*> hintLines() const { return m_hints; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* previousButton() const { return m_previous; }
    QPushButton* nextButton() const { return m_next; }

public slots:
    void commitWindow() override;
    void cancelWindow() override;
    void editNextItem() { moveBy(+1); }
    void editPreviousItem() { moveBy(-1); }

protected:
    // The view takes up the edited items once their edit has begun: the first item and every
    // item reached by Previous or Next. A product window that shows more than the fields (lists,
    // tables) sets them up here for exactly the items now edited.
    virtual void beginView();
    // The view lets go of the edited items before the edit ends or moves to another item.
    virtual void endView();
    // Shows the items' values in every field.
    virtual void loadViewFromItem();
    // Writes every field into the items.
    virtual void loadItemFromView();
    // False, after telling the user and showing the control, when a control the product window
    // adds beyond the fields holds text that cannot be stored; checked with the fields before
    // the items are written.
    virtual bool otherControlsReadable() { return true; }

    // Writes `value` for `key` into every edited item.
    void writeToItems(const QString& key, const model::Value& value);

    QWidget* contentView() const { return m_content; }
    QFormLayout* mainForm() const { return m_mainForm; }
    const CBApplicationDelegate* hostMetadata() const { return m_host.metadata; }
    Alerts& alerts() const { return m_alerts; }
    // OK or Cancel has ended the edit.
    bool isGoingToEnd() const { return m_session.isGoingToEnd(); }
    void closeEvent(QCloseEvent* event) override;

private:
    struct Field {
        FieldRow row;
        QWidget* control = nullptr;
    };

    EditSession::Hooks sessionHooks();
    // False, after telling the user and showing the field, when a number or date field holds
    // text that cannot be read.
    bool fieldsReadable();
    // The label the form shows beside the control of `key`, without its colon.
    QString fieldLabel(const QString& key) const;
    void buildLayout();
    QWidget* makeControl(const FieldRow& row);
    void showField(const Field& field, const FieldShown& shown);
    FieldEntry entryOf(const Field& field) const;
    QList<FieldEntry> entries() const;
    bool viewChanged() const;
    QList<EditedItem> editedItems() const;
    void beginItems();
    void endItems();
    void saveItemsAndBookkeeping();
    void moveBy(int step);
    void updateForMode();
    void updateButtons();
    // "Editing Comic: <name>", "Editing multiple items" or "Add Comic" for the edited items.
    QString editScreenTitle() const;

    Items m_items;
    Host m_host;
    Alerts& m_alerts;
    EditSession m_session;
    SavingProgress m_saving;
    bool m_itemsPrepared = false;
    QList<Field> m_fields;
    QHash<QString, QWidget*> m_controls;
    QList<FieldEntry> m_loadedEntries;

    QWidget* m_content = nullptr;
    CBClearableTextField* m_titleField = nullptr;
    QTabWidget* m_tabs = nullptr;
    QFormLayout* m_mainForm = nullptr;
    QList<QLabel*> m_hints;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
};

} // namespace cv
