#include "ui/CBWindowController.h"

#include "foundation/CBDebugger.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QPointer>
#include <QScreen>

#include <algorithm>

namespace cv
{

namespace
{
constexpr int kBottomOffset = 200;
}

CBWindowController::CBWindowController(QWidget* parent)
    : QDialog(parent)
{
}

CBWindowController::~CBWindowController()
{
    CV_DEBUG(QStringLiteral("Dealloc window controller: %1").arg(logName()));
}

int CBWindowController::showModal()
{
    prepareItemForBeginEdit();
    CV_DEBUG(QStringLiteral("Start runloop: %1").arg(logName()));
    // exec() keeps serving the whole event loop, so timers and network replies started from the
    // window go on while it is open.
    const int code = exec();
    CV_DEBUG(QStringLiteral("Out of runloop: %1").arg(logName()));
    return code;
}

void CBWindowController::beginSheet(QWidget* parentWindow, SheetEndHandler onEnd)
{
    setRanAsModal(false);
    m_sheetEnd = std::move(onEnd);
    if (parentWindow && parentWidget() != parentWindow)
        setParent(parentWindow, windowFlags());
    setWindowModality(Qt::WindowModal);
    connect(this, &QDialog::finished, this, &CBWindowController::didEndSheet, Qt::UniqueConnection);
    prepareItemForBeginEdit();
    open();
}

void CBWindowController::didEndSheet(int code)
{
    // A sheet has no close button of its own; closing this window's frame counts as cancelling.
    const int reported = code == kCommitted ? kCommitted : kCancelled;
    emit sheetEnded(reported);
    if (m_sheetEnd)
        std::exchange(m_sheetEnd, {})(reported);
    deleteLater();
}

void CBWindowController::setUndoStack(QUndoStack* stack)
{
    m_undoStack = stack;
    if (m_undoKeysAdded)
        return;
    m_undoKeysAdded = true;
    const auto addKey = [this](QKeySequence::StandardKey key, void (QUndoStack::*step)()) {
        auto* action = new QAction(this);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [this, step] {
            if (m_undoStack)
                (m_undoStack.data()->*step)();
        });
        addAction(action);
    };
    addKey(QKeySequence::Undo, &QUndoStack::undo);
    addKey(QKeySequence::Redo, &QUndoStack::redo);
}

QWidget* CBWindowController::mainWindow() const
{
    return parentWidget() ? parentWidget()->window() : nullptr;
}

void CBWindowController::centerOnMainWindow()
{
    if (const QWidget* main = mainWindow())
        placeCentred(this, main, 0);
    else
        CV_DEBUG(QStringLiteral("There is no main window"));
}

void CBWindowController::centerBottomOnMainWindow()
{
    if (const QWidget* main = mainWindow())
        placeCentred(this, main, kBottomOffset);
    else
        CV_DEBUG(QStringLiteral("There is no main window"));
}

void CBWindowController::centerWindowInCurrentWindow(QWidget* window) const
{
    if (window)
        placeCentred(window, this, 0);
}

void CBWindowController::showOnMainWindowWithOrigin(QPoint origin)
{
    if (mainWindow())
        move(origin);
    else
        CV_DEBUG(QStringLiteral("There is no main window"));
}

void CBWindowController::placeCentred(QWidget* window, const QWidget* onto, int lower) const
{
    // A window that has never been sized still has Qt's default size, not its layout's.
    if (!window->testAttribute(Qt::WA_Resized))
        window->adjustSize();
    const QRect main = outerFrame(onto);
    // A window not shown yet has no frame; expect it to get one like the main window's.
    const int ownWidth = window->testAttribute(Qt::WA_WState_Created)
                             ? window->frameGeometry().width()
                             : window->width() + (main.width() - onto->width());
    // qRound rounds halves away from zero.
    int x = main.x() + qRound((main.width() - ownWidth) * 0.5);
    int y = main.y() + lower;
    // A window wider than the main one must not start beyond the screen's left or top edge,
    // where its title and first controls could not be reached.
    if (const QScreen* screen = onto->screen()) {
        const QRect room = screen->availableGeometry();
        x = std::max(room.left(), x);
        y = std::max(room.top(), y);
    }
    window->move(x, y);
}

QRect CBWindowController::outerFrame(const QWidget* window)
{
    // Before a window exists on screen Qt answers an off-by-one frame; its geometry is exact.
    return window->testAttribute(Qt::WA_WState_Created) ? window->frameGeometry()
                                                        : window->geometry();
}

void CBWindowController::commitEdits()
{
    // The field being edited, even while this window is not the active one.
    QPointer<QWidget> editor = focusWidget();
    if (!editor)
        return;
    // Taking the focus away ends editing just as leaving the field would: line edits report
    // editingFinished, spin boxes interpret their text, item delegates commit their editor.
    if (editor->hasFocus()) {
        editor->clearFocus();
    } else {
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(editor, &out);
    }
    if (editor && editor->isVisible())
        editor->setFocus(Qt::OtherFocusReason);
}

void CBWindowController::commitWindow()
{
    commitEdits();
    prepareItemForEndEdit();
    endWith(kCommitted);
}

void CBWindowController::cancelWindow()
{
    prepareItemForEndEdit();
    endWith(kCancelled);
}

void CBWindowController::accept()
{
    commitWindow();
}

void CBWindowController::reject()
{
    cancelWindow();
}

void CBWindowController::windowWillClose()
{
    CV_DEBUG(QStringLiteral("windowWillClose: %1").arg(logName()));
}

void CBWindowController::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (m_ending)
        return; // closing as part of commit or cancel
    windowWillClose();
    endWith(kClosed);
}

void CBWindowController::endWith(int code)
{
    m_ending = true;
    done(code);
    m_ending = false;
}

QString CBWindowController::logName() const
{
    return QStringLiteral("%1 \"%2\"")
        .arg(QString::fromLatin1(metaObject()->className()), windowTitle());
}

} // namespace cv

#include "moc_CBWindowController.cpp"
