/*
 * Shows a job's progress in a window-modal sheet and passes a wish to cancel on as cancelClicked.
 * The sheet does not close itself: the Cancel button and reject() only emit the signal, so the
 * owner ends the job and then hides the sheet.
 */
#include "exchange/widgets/ProgressSheet.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace cv::exchange
{

ProgressSheet::ProgressSheet(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("progressWindow"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(tr("Progress"));
    auto* layout = new QVBoxLayout(this);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("progressMessage"));
    m_message->setMinimumWidth(320);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("progressIndicator"));
    m_bar->setRange(0, 100);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("progressCancel"));
    layout->addWidget(m_message);
    layout->addWidget(m_bar);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &ProgressSheet::cancelClicked);
}

void ProgressSheet::setProgress(double percent, const QString& message)
{
    // The fraction is dropped, so 42.9 shows 42. This leaves a busy bar busy;
    // setIndeterminate(false) brings the range back.
    m_bar->setValue(int(percent));
    // Only a null message keeps the text; an empty one that is not null clears it.
    if (!message.isNull())
        m_message->setText(message);
}

void ProgressSheet::setIndeterminate(bool indeterminate)
{
    // QProgressBar shows a busy bar when minimum and maximum are both 0.
    m_bar->setRange(0, indeterminate ? 0 : 100);
}

QString ProgressSheet::message() const
{
    return m_message->text();
}

int ProgressSheet::value() const
{
    return m_bar->value();
}

} // namespace cv::exchange

#include "moc_ProgressSheet.cpp"
