/*
 * Keeps a line edit's clear mark and its placeholder in step. After construction the mark changes
 * only through setClearAll, which refuses it unless several values are being edited.
 */
#include "userfields/widgets/UDFClearableLineEdit.h"

#include <QKeyEvent>

namespace cv::userfields
{

UDFClearableLineEdit::UDFClearableLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
    // textEdited reports the user's edits, not setText, so filling the line from code leaves the
    // mark alone.
    connect(this, &QLineEdit::textEdited, this, [this] { setClearAll(false); });
}

void UDFClearableLineEdit::setIsEditingMultipleValues(bool multiple)
{
    m_multiple = multiple;
    setClearAll(false);
}

void UDFClearableLineEdit::setNormalPlaceholder(const QString& text)
{
    m_placeholder = text;
    if (!m_clear)
        setPlaceholderText(text);
}

void UDFClearableLineEdit::setClearAll(bool on)
{
    m_clear = on && m_multiple;
    setPlaceholderText(m_clear ? tr("Clear") : m_placeholder);
}

void UDFClearableLineEdit::keyPressEvent(QKeyEvent* event)
{
    const bool deleting = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
    // Pressing again takes the mark off.
    if (m_multiple && deleting && text().isEmpty()) {
        setClearAll(!m_clear);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace cv::userfields

#include "moc_UDFClearableLineEdit.cpp"
