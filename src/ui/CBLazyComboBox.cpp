#include "ui/CBLazyComboBox.h"

#include "model/core/NotificationCenter.h"
#include "ui/PersonComboNotifications.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace cv
{

namespace Names = PersonComboNotifications;

CBLazyComboBox::CBLazyComboBox(model::NotificationCenter& notifications, QWidget* parent)
    : QComboBox(parent)
    , m_notifications(notifications)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    lineEdit()->installEventFilter(this);
    installEventFilter(this);
    connect(lineEdit(), &QLineEdit::textEdited, this, &CBLazyComboBox::typed);
    // Runs after the box's own handling, which makes the first item added current, or, when
    // the list is emptied for the next keystroke's matches, empties the line edit with the
    // current item: either would replace what the user is typing.
    connect(model(), &QAbstractItemModel::rowsInserted, this, &CBLazyComboBox::keepTypedText);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, &CBLazyComboBox::keepTypedText);
    connect(model(), &QAbstractItemModel::modelReset, this, &CBLazyComboBox::keepTypedText);
}

void CBLazyComboBox::keepTypedText()
{
    if (!m_editing || lineEdit()->text() == m_typed)
        return;
    lineEdit()->setText(m_typed);
    lineEdit()->setCursorPosition(m_typedCursor);
}

void CBLazyComboBox::typed(const QString& text)
{
    m_editing = true;
    m_typed = text;
    m_typedCursor = lineEdit()->cursorPosition();
    m_notifications.post(
        QString::fromLatin1(Names::kTyped), this,
        {{QString::fromLatin1(Names::kComboBox), QVariant::fromValue<QObject*>(this)},
         {QString::fromLatin1(Names::kTypedText), text}});
    view()->scrollToTop();
}

bool CBLazyComboBox::eventFilter(QObject* watched, QEvent* event)
{
    // Tab never reaches keyPressEvent (the focus chain takes it first), so keys are seen here,
    // on the box and on its line edit alike.
    if (event->type() == QEvent::KeyPress && handleKey(*static_cast<QKeyEvent*>(event)))
        return true;
    return QComboBox::eventFilter(watched, event);
}

bool CBLazyComboBox::handleKey(QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        endEditingWithMovement();
        // The box keeps the focus, so a new edit of the same text begins at once.
        beginEditing();
        event.accept();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Ends editing, then lets the focus move on as usual.
        endEditingWithMovement();
        return false;
    case Qt::Key_Escape:
        hidePopup();
        event.accept();
        return true;
    default:
        return false;
    }
}

void CBLazyComboBox::focusInEvent(QFocusEvent* event)
{
    if (event->reason() != Qt::PopupFocusReason && !m_editing)
        beginEditing();
    QComboBox::focusInEvent(event);
}

void CBLazyComboBox::beginEditing()
{
    m_editing = true;
    m_typed = currentText();
    m_typedCursor = lineEdit()->cursorPosition();
}

void CBLazyComboBox::focusOutEvent(QFocusEvent* event)
{
    // The box's own list taking the focus, or another window becoming active, is no end.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
        endEditingSilently();
    QComboBox::focusOutEvent(event);
}

void CBLazyComboBox::endEditingWithMovement()
{
    const QString text = currentText();
    m_editing = false;
    hidePopup();
    clear(); // empties the line edit with the last item
    setEditText(text);
    m_notifications.post(
        QString::fromLatin1(Names::kEndEditing), this,
        {{QString::fromLatin1(Names::kComboBox), QVariant::fromValue<QObject*>(this)},
         {QString::fromLatin1(Names::kTypedText), text}});
}

void CBLazyComboBox::endEditingSilently()
{
    if (!m_editing)
        return;
    m_editing = false;
    hidePopup();
    clear();
    clearEditText();
}

} // namespace cv

#include "moc_CBLazyComboBox.cpp"
