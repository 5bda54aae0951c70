/*
 * Shows a message with a checkbox and OK and Cancel buttons, and keeps the outcome in a return
 * code. A run starts with prepareItemForBeginEdit() clearing the code, then a button's slot stores
 * its result and closes the window. The texts are set beforehand through initWithTitle().
 */
#include "ui/CBCheckboxMessageController.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace cv
{

CBCheckboxMessageController::CBCheckboxMessageController(QWidget* parent)
    : CBWindowController(parent)
    , m_message(new QLabel(this))
    , m_checkbox(new QCheckBox(tr("Do not show this message again"), this))
{
    m_message->setWordWrap(true);
    // Plain text keeps characters such as < in a message from being read as markup.
    m_message->setTextFormat(Qt::PlainText);
    // A word-wrapped label can otherwise settle on a narrow, tall shape.
    m_message->setMinimumWidth(360);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CBCheckboxMessageController::commitWindow);
    connect(buttons, &QDialogButtonBox::rejected, this, &CBCheckboxMessageController::cancelWindow);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_message);
    layout->addSpacing(8);
    layout->addWidget(m_checkbox);
    layout->addSpacing(8);
    layout->addWidget(buttons);
}

void CBCheckboxMessageController::initWithTitle(const QString& title, const QString& message,
                                                const QString& checkboxTitle, bool checkboxState)
{
    // On a reused window, an empty text keeps what the previous call set, not the constructor's
    // default. The checkbox state is overwritten regardless.
    if (!message.isEmpty())
        m_message->setText(message);
    if (!checkboxTitle.isEmpty())
        m_checkbox->setText(checkboxTitle);
    if (!title.isEmpty())
        setWindowTitle(title);
    m_checkbox->setChecked(checkboxState);
}

void CBCheckboxMessageController::commitWindow()
{
    commitEdits();
    // Stored before close(), so the result is already in place when the window goes away.
    m_returnCode = 1;
    close();
}

void CBCheckboxMessageController::cancelWindow()
{
    // The checkbox is left as the user set it, so the caller should look at the return code before
    // acting on it.
    m_returnCode = 0;
    close();
}

bool CBCheckboxMessageController::prepareItemForBeginEdit()
{
    // Clears a 1 left by an earlier run; closing without either button then reads as a cancel.
    m_returnCode = 0;
    return CBWindowController::prepareItemForBeginEdit();
}

} // namespace cv

#include "moc_CBCheckboxMessageController.cpp"
