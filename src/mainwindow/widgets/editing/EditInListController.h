#pragma once

#include "mainwindow/editing/EditInListCommit.h"
#include "mainwindow/editing/EditInListPopups.h"

#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QWidget;

namespace cv
{
class Alerts;
} // namespace cv

namespace cv::mainwindow
{

class DocumentLists;
class EditInListDelegate;
class EditInListMode;
class EditInListPopupRunner;
struct EditTarget;

// Lets the user edit the document window's item list in place. A checkable action switches the
// mode, its title reading "Edit in List" or "Editing..."; while on, the editable columns take the
// edit delegate, the date and checkbox-list cells open their popups at the mouse, and Escape,
// Tab and Return in the list cancel or commit the open popup. Every edit is stored on the item of
// the edited row in the document's context; leaving the mode stores the open editor, gives the
// list back its order, saves and reloads the list.
class EditInListController final : public QObject
{
    Q_OBJECT
public:
    struct Services {
        model::ObjectContext& context;
        EditInListPopups::RoleLookup roleIdForRole;
        // The window's save path; answers whether the database is saved.
        std::function<bool()> save;
        // Tells the user why a typed text was not stored; none says nothing.
        Alerts* alerts = nullptr;
    };

    // `lists`, `window` and `toggle` must outlive the controller; `toggle` becomes checkable.
    // Going while the mode is on saves what was edited, without reloading the list.
    EditInListController(DocumentLists& lists, QWidget& window, QAction& toggle, Services services,
                         QObject* parent = nullptr);
    ~EditInListController() override;

    bool isOn() const;
    void setOn(bool on);

    EditInListDelegate& delegate() const { return *m_delegate; }
    EditInListPopupRunner& popups() const { return *m_runner; }

signals:
    // An edit was stored on the item of a row (the details pane shows it anew).
    void itemEdited();

private:
    EditTarget target(const QModelIndex& index) const;
    void openPopup(const QModelIndex& index, GateAnswer kind);
    void rowEdited(const QModelIndex& index);
    void tellRefused(const QString& columnTitle, const QString& typed);
    void modeChanged(bool on);
    void setToggleTitle(bool on);

    DocumentLists& m_lists;
    QPointer<QAction> m_toggle;
    EditInListCommit m_commit;
    EditInListPopups m_popupLogic;
    std::unique_ptr<EditInListDelegate> m_delegate;
    std::unique_ptr<EditInListPopupRunner> m_runner;
    std::unique_ptr<EditInListMode> m_mode;
    std::function<bool()> m_save;
    Alerts* m_alerts = nullptr;
    // The row whose popup is open.
    QPersistentModelIndex m_popupRow;
};

} // namespace cv::mainwindow
