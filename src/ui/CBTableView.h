#pragma once

#include <QPointer>
#include <QString>
#include <QTableView>

#include <functional>

namespace cv
{

// What the windows around a CBTableView do for its keys. Unset callbacks do nothing.
struct CBTableViewHost {
    // The document's main window; the editing keys below apply only to a table inside it.
    QPointer<QWidget> mainWindow;
    std::function<void()> cancelEditingPopup;
    std::function<void()> commitEditingPopup;
    std::function<void()> editSelectedItems;
    std::function<void()> focusQuickSearch;
    std::function<void()> selectRandom;

    // The add window's tabs: whether this table is the current tab's search table (and that
    // tab can remove searches), whether the current tab is the search queue, and the removal
    // of the queue's selected search, which also selects the search that takes its place.
    std::function<bool()> isCurrentSearchTable;
    std::function<bool()> isSearchQueueCurrent;
    std::function<void()> removeSelectedSearch;
};

// The table of the list windows (the add window's search queue, the pick-list manager): the
// item list's keys, a right click that keeps a multiple selection it lands in, and removal of
// the selected rows through the Delete command. Type-to-select is the view's own.
class CBTableView : public QTableView
{
    Q_OBJECT
public:
    enum class KeyAction {
        PassOn,             // the view's own handling
        Swallow,            // consumed, nothing done
        CancelEditing,      // focus dropped, the open editing popup cancelled
        CommitEditingPopup, // edit-in-list mode: the open popup committed
        EditSelected,       // the edit window opened on the selected items
        FocusQuickSearch,
        SelectRandom,
        RemoveSearch,
    };
    struct KeyContext {
        bool inMainWindow = false;
        bool editingListMode = false;
        bool isCurrentSearchTable = false;
        bool isSearchQueueCurrent = false;
    };
    // What a key does; Qt's key codes, with Backspace as the Delete key.
    static KeyAction keyAction(const KeyContext& context, int key, Qt::KeyboardModifiers modifiers);
    // The same keys for another kind of view (the item list is a tree): the context of a view
    // with its host, and what an action does there.
    static KeyContext keyContext(const QWidget& view, const CBTableViewHost& host,
                                 int editingListMode);
    static void perform(QWidget& view, const CBTableViewHost& host, KeyAction action);

    enum class Command { Delete, SelectAll, Other };

    explicit CBTableView(QWidget* parent = nullptr);

    void setHost(CBTableViewHost host) { m_host = std::move(host); }
    const CBTableViewHost& host() const { return m_host; }

    // Set by the windows that edit their table in place.
    int editingListMode() const { return m_editingListMode; }
    void setEditingListMode(int mode) { m_editingListMode = mode; }

    // Whether Delete removes the selected rows from the model (through removeRows()).
    void setRemovesRows(bool removes) { m_removesRows = removes; }
    bool canRemove() const;
    // Removes the selected rows, when rows are removable; does nothing otherwise.
    void removeSelectedRows();
    // Whether a menu command applies to the table now.
    bool validateCommand(Command command) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void selectRowUnder(const QPoint& viewportPos);

    CBTableViewHost m_host;
    int m_editingListMode = 0;
    bool m_removesRows = false;
};

} // namespace cv
