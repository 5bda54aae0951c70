#pragma once

#include "model/core/ObserverHandle.h"

#include <QStringList>
#include <QWidget>

#include <functional>

#include <memory>
#include <vector>

class QLabel;
class QPushButton;

namespace cv
{

class CBApplicationDelegate;
class CBEditableTableView;
class CBLazyComboBox;
class CBPersonEditor;
class LazyPersonList;
class PersonTableModel;
class ProxyRows;

namespace model
{
class Object;
class NotificationCenter;
class ObjectContext;
class Reflectable;
} // namespace model

// The credits or the characters of the item in the edit window: a person box that lists
// matching persons as the user types and adds the person on Return, and the editable table of
// the records' edit proxies. Records are added to and deleted from the store at once, inside the
// window's undo group.
class CBPersonListEditor : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { Credits, Characters };

    // `roles` are the role names the credits' role cells complete from. `tableName` names the
    // table and its private drag type; the comic's own tables by default.
    CBPersonListEditor(Kind kind, model::ObjectContext& context,
                       model::NotificationCenter& notifications, const QStringList& roles,
                       QWidget* parent = nullptr, QString tableName = {});
    ~CBPersonListEditor() override;

    // The item whose records are shown, its proxies being edited until the next call; none in
    // multiple edit (the table stays empty and only its clear gesture counts) and at the end.
    void setOwner(model::Object* owner);
    // The records turn the texts typed into them into persons and roles (on OK).
    void commit(const CBApplicationDelegate& metadata);
    // Deletes the records added since the owner was set (a cancelled story panel).
    void removeAdded();

    // Adds a record for the person named in the box (found or created) and starts editing its
    // first editable detail: the role of a credit, the name of a character.
    void add();
    // Deletes the record of `row`; the others are renumbered from 0.
    void removeRow(int row);
    // Opens the person of `row` in the person editor (window-modal; the table shows the changes
    // when it closes). nullptr when the row has no person.
    CBPersonEditor* editRow(int row);
    // The row chosen in the table; -1 with none.
    int selectedRow() const;
    QPushButton* addButton() const { return m_add; }
    // Says what went wrong with the last edit of a cell (a text that is not a role); hidden
    // while there is nothing to say, and again once the list changes or a name is typed.
    QLabel* messageLabel() const { return m_message; }
    QPushButton* editButton() const { return m_edit; }
    // Deletes every record of each of `owners` (the clear gesture of multiple edit, applied by
    // its OK, whose end drops the edit's undo history: no undo step is taken of each record).
    void removeAll(const std::vector<model::Object*>& owners);
    // Opens the pick-list manager on the list of a pick-list button's tag with a person's name
    // preselected; the edit-button column of a row asks for it. Without one, that column opens
    // the row's person in the person editor.
    using EditLookup = std::function<void(int tag, const QString& displayName)>;
    void setEditLookup(EditLookup lookup) { m_editLookup = std::move(lookup); }

    // The proxies shown, in rank order.
    const ProxyRows& rows() const { return *m_rows; }

    CBEditableTableView* table() const { return m_table; }
    PersonTableModel* model() const { return m_model; }
    CBLazyComboBox* box() const { return m_box; }

private:
    QString relationKey() const;
    void reload();

    Kind m_kind;
    model::ObjectContext& m_context;
    model::Object* m_owner = nullptr;
    std::unique_ptr<ProxyRows> m_rows;
    EditLookup m_editLookup;
    std::unique_ptr<LazyPersonList> m_persons;
    std::vector<model::ObserverHandle> m_observers;
    CBLazyComboBox* m_box = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_edit = nullptr;
    QLabel* m_message = nullptr;
    CBEditableTableView* m_table = nullptr;
    PersonTableModel* m_model = nullptr;
};

} // namespace cv
