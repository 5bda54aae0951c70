#pragma once

#include <QDialog>
#include <QPointer>
#include <QUndoStack>

#include <functional>

namespace cv
{

class CBDocument;

// The base of the application's secondary windows. A controller is created (usually through
// CBWindowControllerRegistry), given its database and configured, placed on the main window, then
// run: modally with showModal(), which answers a result code, or as a sheet with beginSheet(),
// which reports the code to a handler. It ends through commitWindow() or cancelWindow(), or by
// being closed. Subclasses build their controls in their constructor.
class CBWindowController : public QDialog
{
    Q_OBJECT
public:
    // The codes a run ends with.
    static constexpr int kCommitted = 1;
    static constexpr int kCancelled = 0;
    // Closed without commit or cancel: the close button, or a subclass that stores its own result
    // and closes itself.
    static constexpr int kClosed = -1002;

    // Told the code (kCommitted or kCancelled) when a sheet ends.
    using SheetEndHandler = std::function<void(int code)>;

    explicit CBWindowController(QWidget* parent = nullptr);
    ~CBWindowController() override;

    // The database the window works on; not owned, must outlive the window.
    CBDocument* rootDocument() const { return m_rootDocument; }
    void setRootDocument(CBDocument* document) { m_rootDocument = document; }

    // Yes: the window ends a modal run; no: it ends a sheet or is shown plainly.
    bool ranAsModal() const { return m_ranAsModal; }
    void setRanAsModal(bool modal) { m_ranAsModal = modal; }

    // The undo history the window's edits join: the open database's; not owned. Undo and Redo
    // pressed in the window act on it, unless a text field being edited takes them first.
    QUndoStack* undoStack() const { return m_undoStack; }
    void setUndoStack(QUndoStack* stack);

    // Runs the window modally; answers kCommitted, kCancelled or kClosed.
    int showModal();

    // Shows the window as a window-modal sheet on `parentWindow` and returns at once. The sheet is
    // then owned by the parent window and deletes itself when it ends, after calling `onEnd`; so
    // it must have been made with new (CBWindowControllerRegistry does so).
    void beginSheet(QWidget* parentWindow, SheetEndHandler onEnd);

    // Places the window centred horizontally on the main window (the top-level window of this
    // window's parent), top edges level; without one it stays where it is. Positions and widths
    // are those of the window frames.
    void centerOnMainWindow();
    // The same, 200 pixels lower.
    void centerBottomOnMainWindow();
    // Places `window` centred horizontally on this window, top edges level.
    void centerWindowInCurrentWindow(QWidget* window) const;
    // Moves the window's top-left corner to `origin` when there is a main window.
    void showOnMainWindowWithOrigin(QPoint origin);

    // The window the placing operations centre on; nullptr when there is none.
    QWidget* mainWindow() const;

    // Ends any field editing, so that a half-typed value reaches whatever listens to the field,
    // then gives the focus back to the field that had it first.
    virtual void commitEdits();

    // Hooks for subclasses: loading what the window edits before it runs, writing it back before it
    // ends. The base answers true; the answers are not examined by the base.
    virtual bool prepareItemForBeginEdit() { return true; }
    virtual bool prepareItemForEndEdit() { return true; }

public slots:
    // Ends the window with kCommitted, committing a half-typed field first.
    virtual void commitWindow();
    // Ends the window with kCancelled.
    virtual void cancelWindow();

signals:
    // Emitted when a sheet has ended, with its code.
    void sheetEnded(int code);

protected:
    // Called when the window is being closed without commit or cancel; the base only logs.
    virtual void windowWillClose();
    // Tells the sheet's handler; the base calls the handler, then lets the controller go.
    virtual void didEndSheet(int code);

    // A short description for the debug log.
    QString logName() const;

    void closeEvent(QCloseEvent* event) override;
    // Return and Escape, and button boxes wired to the dialog's slots, end the window as commit and
    // cancel do.
    void accept() override;
    void reject() override;

private:
    void endWith(int code);
    void placeCentred(QWidget* window, const QWidget* onto, int lower) const;
    static QRect outerFrame(const QWidget* window);

    CBDocument* m_rootDocument = nullptr;
    QPointer<QUndoStack> m_undoStack;
    bool m_undoKeysAdded = false;
    SheetEndHandler m_sheetEnd;
    bool m_ranAsModal = true;
    bool m_ending = false;
};

} // namespace cv
