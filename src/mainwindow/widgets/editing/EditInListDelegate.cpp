/*
 * Opens a line editor on a list cell and stores its text on the row's item instead of in the
 * model. The view calls createEditor(), which asks mayEdit(), then setEditorData(); commitData
 * leads back through the view to setModelData(), which reports stored text with committed() and
 * unreadable text with refused(). m_openEditor names the editor that may still be committed from
 * here: Return, Escape and finishEditing() clear it before they emit, so a late Return finds
 * nothing to commit. The same resolver that finds the item to edit also serves the colouring of
 * cells.
 */
#include "mainwindow/widgets/editing/EditInListDelegate.h"

#include "model/entities/CBItem.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringListModel>

namespace cv::mainwindow
{

namespace
{

// The old text is kept on the editor under this name, so it goes away with the editor and Escape
// can read it without an index.
constexpr char kOldTextProperty[] = "cvOldText";

} // namespace

// Null for an empty target as well as for a row object that is no CBItem, so callers need a single
// check.
model::CBItem* EditTarget::item() const
{
    return dynamic_cast<model::CBItem*>(rowObject);
}

EditInListDelegate::EditInListDelegate(const EditInListCommit& commit, TargetResolver resolver,
                                       QObject* parent)
    : QStyledItemDelegate(parent)
    , m_commit(commit)
    , m_resolve(std::move(resolver))
{
}

// Not a plain question: for a popup column it emits popupRequested() and still answers false, so
// each call can open a popup. A Switch column is refused too, since editorEvent() toggles its
// value without an editor.
bool EditInListDelegate::mayEdit(const QModelIndex& index)
{
    const EditTarget target = m_resolve(index);
    if (!target.item())
        return false;
    const GateAnswer answer = EditInListCommit::gate(m_modeOn, target.column, target.columnTitle);
    if (answer == GateAnswer::OpenDatePopup || answer == GateAnswer::OpenCheckboxPopup) {
        emit popupRequested(index, answer);
        return false;
    }
    return answer == GateAnswer::EditInCell && editorKind(target.column) != EditorKind::Switch;
}

QWidget* EditInListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                          const QModelIndex& index) const
{
    // The view calls this through a const method, while mayEdit() emits a signal and so cannot be
    // const.
    if (!const_cast<EditInListDelegate*>(this)->mayEdit(index))
        return nullptr;
    const EditTarget target = m_resolve(index);
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    // The name list and the completer are children of the editor and are deleted with it.
    auto* names = new QStringListModel(editor);
    auto* completer = new QCompleter(names, editor);
    // completions() already builds the list for the typed text, so the completer must show every
    // row; its default mode would filter them again by prefix.
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer->setCaseSensitivity(Qt::CaseSensitive);
    editor->setCompleter(completer);
    // The list always begins with the typed text, so it is rebuilt as the user types.
    const CBTableColumnMetadata column = target.column;
    // textEdited comes from typing only, not from setText(), so loading the cell or restoring it
    // on Escape does not rebuild the list. The column is captured by value because the target ends
    // with this call.
    connect(editor, &QLineEdit::textEdited, editor, [this, names, column](const QString& text) {
        names->setStringList(m_commit.completions(column, text, m_modeOn));
    });
    // With the completion list open, Return reaches the editor past the delegate's key
    // handling, so the commit also follows the editor's own Return.
    auto* self = const_cast<EditInListDelegate*>(this);
    connect(editor, &QLineEdit::returnPressed, self, [self, editor] {
        if (self->m_openEditor != editor)
            return;
        self->m_openEditor.clear();
        // The commit must come before the close, because setModelData() still reads the text from
        // the editor.
        emit self->commitData(editor);
        emit self->closeEditor(editor, QAbstractItemDelegate::NoHint);
    });
    m_openEditor = editor;
    return editor;
}

void EditInListDelegate::finishEditing()
{
    if (!m_openEditor)
        return;
    // The pointer is copied first because the member is cleared before the signals go out.
    QWidget* editor = m_openEditor;
    m_openEditor.clear();
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void EditInListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line)
        return QStyledItemDelegate::setEditorData(editor, index);
    const QString text = index.data(Qt::EditRole).toString();
    line->setText(text);
    line->setProperty(kOldTextProperty, text);
}

void EditInListDelegate::setModelData(QWidget* editor, QAbstractItemModel*,
                                      const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    const EditTarget target = m_resolve(index);
    model::CBItem* item = target.item();
    if (!line || !item)
        return;
    // Text that may not end editing is dropped before the readability check, so it raises no
    // refused() signal.
    if (!EditInListCommit::mayEndEditing(target.column, line->text()))
        return;
    if (m_modeOn && !EditInListCommit::isReadable(target.column, line->text())) {
        // The item keeps its value; the user is told why.
        emit const_cast<EditInListDelegate*>(this)->refused(target.columnTitle, line->text());
        return;
    }
    // The commit is the only writer; the model is told to redraw, never to store the text.
    if (m_commit.commit(*item, target.column, line->text(), m_modeOn))
        emit const_cast<EditInListDelegate*>(this)->committed(index);
}

void EditInListDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    // The base class deletes the editor later, so the QPointer would not be null yet. The
    // comparison keeps an older editor's end from clearing the pointer to a newer one.
    if (m_openEditor == editor)
        m_openEditor.clear();
    QStyledItemDelegate::destroyEditor(editor, index);
}

bool EditInListDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* line = qobject_cast<QLineEdit*>(object);
    if (!line || event->type() != QEvent::KeyPress || line != m_openEditor)
        return QStyledItemDelegate::eventFilter(object, event);
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Return:
    // Returning false lets the key reach the line editor. The base filter would commit and close
    // by itself, beside the returnPressed handler.
    case Qt::Key_Enter:
        // The editor's returnPressed commits.
        return false;
    case Qt::Key_Escape:
        // The text the cell had goes back and nothing is stored.
        line->setText(line->property(kOldTextProperty).toString());
        m_openEditor.clear();
        // No commitData goes out, so setModelData() is not reached from here. Returning true ends
        // the key press at this filter.
        emit closeEditor(line, QAbstractItemDelegate::RevertModelCache);
        return true;
    default:
        return QStyledItemDelegate::eventFilter(object, event);
    }
}

bool EditInListDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                     const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // Acting on the release alone makes one press and release toggle once. When toggleSwitch()
    // answers false, the event goes on to the base class.
    if (event->type() == QEvent::MouseButtonRelease && m_modeOn) {
        const EditTarget target = m_resolve(index);
        model::CBItem* item = target.item();
        if (item && m_commit.toggleSwitch(*item, target.column, m_modeOn)) {
            emit committed(index);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

QAbstractItemDelegate* EditInListDelegate::lookOf(const QModelIndex& index) const
{
    QAbstractItemDelegate* look = m_look ? m_look(index) : nullptr;
    // If the list's own delegate for the cell is this one, paint() and sizeHint() would call
    // themselves without end; null sends them to the base class.
    return look != this ? look : nullptr;
}

void EditInListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    QAbstractItemDelegate* look = lookOf(index);
    // Coloured cells must be painted by the base class, since that is what calls initStyleOption()
    // below; another delegate would not apply the mode's colours.
    if (look && (!m_modeOn || cellColour(index) == EditColour::Normal))
        look->paint(painter, option, index);
    else
        QStyledItemDelegate::paint(painter, option, index);
}

QSize EditInListDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    // The list's own delegate sizes coloured cells as well, so switching the mode does not change
    // their size.
    if (QAbstractItemDelegate* look = lookOf(index))
        return look->sizeHint(option, index);
    return QStyledItemDelegate::sizeHint(option, index);
}

EditColour EditInListDelegate::cellColour(const QModelIndex& index) const
{
    const EditTarget target = m_resolve(index);
    // The row object is passed rather than item(), so rows that hold no item get a colour too.
    return m_commit.colour(m_modeOn, target.column, target.rowObject);
}

void EditInListDelegate::initStyleOption(QStyleOptionViewItem* option,
                                         const QModelIndex& index) const
{
    // The base class fills the palette and background from the model, so the mode's colours must
    // be set after it.
    QStyledItemDelegate::initStyleOption(option, index);
    if (!m_modeOn)
        return;
    switch (cellColour(index)) {
    case EditColour::Normal:
        break;
    case EditColour::Gray:
        option->palette.setColor(QPalette::Text, Qt::gray);
        break;
    case EditColour::LightGrayBand:
        option->palette.setColor(QPalette::Text, Qt::lightGray);
        // The band has to be paler than its text: light gray is 192 per channel, and lighter(115)
        // raises that by 15 percent to about 221.
        option->backgroundBrush = QColor(Qt::lightGray).lighter(115);
        break;
    }
}

} // namespace cv::mainwindow

#include "moc_EditInListDelegate.cpp"
