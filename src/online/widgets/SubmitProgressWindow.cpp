/*
 * Shows how a submission run is going and lets the user ask for its stop. The controller holds the
 * run's state: its progress signal refills the label and bar, its finished signal commits the
 * window. Cancel, Escape and the close button share one path, cancelRun(), which asks a running
 * controller to stop and otherwise dismisses the window.
 */
#include "online/widgets/SubmitProgressWindow.h"

#include "online/SubmitController.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace cv
{

SubmitProgressWindow::SubmitProgressWindow(SubmitController& controller, QWidget* parent)
    : CBWindowController(parent)
    , m_controller(controller)
    , m_message(new QLabel(this))
    , m_bar(new QProgressBar(this))
    , m_cancelButton(new QPushButton(tr("Cancel"), this))
{
    setWindowTitle(tr("Submitting"));
    m_message->setObjectName(QStringLiteral("progressMessage"));
    m_bar->setObjectName(QStringLiteral("progressIndicator"));
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_bar->setRange(0, 100);
    m_message->setMinimumWidth(360);
    // Plain text keeps markup characters in a message from being read as formatting.
    m_message->setTextFormat(Qt::PlainText);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_message);
    layout->addWidget(m_bar);
    layout->addLayout(buttons);

    connect(m_cancelButton, &QPushButton::clicked, this, &SubmitProgressWindow::cancelRun);
    connect(&m_controller, &SubmitController::progressChanged, this,
            &SubmitProgressWindow::showProgress);
    connect(&m_controller, &SubmitController::finished, this, &CBWindowController::commitWindow);
    // The signal tells only of later changes, so the starting state is fetched here.
    showProgress();
}

void SubmitProgressWindow::showProgress()
{
    m_message->setText(m_controller.progressMessage());
    m_bar->setValue(m_controller.progressValue());
}

void SubmitProgressWindow::cancelRun()
{
    if (!m_controller.isRunning()) {
        // The base version is named because this class's reject() calls cancelRun(); an
        // unqualified call would recurse without end.
        CBWindowController::reject();
        return;
    }
    m_controller.progressCancelClicked();
    m_cancelButton->setEnabled(false);
    m_cancelButton->setText(tr("Stopping..."));
}

void SubmitProgressWindow::reject()
{
    cancelRun();
}

void SubmitProgressWindow::closeEvent(QCloseEvent* event)
{
    if (m_controller.isRunning()) {
        cancelRun();
        // Ignoring the event keeps the window open until the run finishes.
        event->ignore();
        return;
    }
    CBWindowController::closeEvent(event);
}

} // namespace cv

#include "moc_SubmitProgressWindow.cpp"
