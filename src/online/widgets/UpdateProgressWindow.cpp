/*
 * Mirrors the state of an automatic update in two bars with their text lines. The window keeps no
 * progress of its own: at each change signal showState() reads everything again from the
 * controller. Cancelling only passes the wish on; during a run the window stays until the
 * controller asks for it to close, and then ends with the committed result.
 */
#include "online/widgets/UpdateProgressWindow.h"

#include "online/UpdateAutomaticallyController.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace cv
{

namespace
{

constexpr int kBarSteps = 1000;

QProgressBar* makeBar(QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, kBarSteps);
    bar->setTextVisible(false);
    return bar;
}

} // namespace

UpdateProgressWindow::UpdateProgressWindow(UpdateAutomaticallyController& controller,
                                           QWidget* parent)
    : CBWindowController(parent)
    , m_controller(controller)
    , m_status(new QLabel(this))
    , m_oneItem(new QLabel(this))
    , m_oneItemBar(makeBar(this))
    , m_allItems(new QLabel(this))
    , m_allItemsBar(makeBar(this))
    , m_cancel(new QPushButton(tr("Cancel"), this))
{
    setWindowTitle(tr("Update Automatically"));
    setMinimumWidth(460);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_status);
    layout->addWidget(m_oneItem);
    layout->addWidget(m_oneItemBar);
    layout->addWidget(m_allItems);
    layout->addWidget(m_allItemsBar);
    auto* buttons = new QDialogButtonBox(this);
    // The role only places the button in the box. The box's own rejected signal is not connected,
    // so a click runs just the handler below and does not close the window.
    buttons->addButton(m_cancel, QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);

    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_cancel->setEnabled(false);
        m_controller.cancel();
    });
    connect(&m_controller, &UpdateAutomaticallyController::changed, this,
            &UpdateProgressWindow::showState);
    connect(&m_controller, &UpdateAutomaticallyController::closeRequested, this,
            [this] { done(kCommitted); });
    // Fills the lines and bars before the first change signal arrives.
    showState();
}

void UpdateProgressWindow::showState()
{
    m_status->setVisible(m_controller.showStatus());
    m_status->setText(m_controller.statusValue());
    m_oneItem->setText(m_controller.oneItemValue());
    // Progress is a fraction scaled to the bar's steps, and the cast cuts the rest off: 0.25 gives
    // 250, while 0.9996 gives 999, so the bar is full only at 1.
    m_oneItemBar->setValue(static_cast<int>(m_controller.oneItemProgress() * kBarSteps));
    m_allItems->setText(m_controller.allItemsValue());
    m_allItemsBar->setValue(static_cast<int>(m_controller.allItemsProgress() * kBarSteps));
}

void UpdateProgressWindow::reject()
{
    // Escape and the close button stop the run as Cancel does; the window stays until it ends.
    if (m_controller.isRunning()) {
        m_cancel->setEnabled(false);
        m_controller.cancel();
        return;
    }
    // Without a run no close request needs to be awaited, so the base class dismisses the window
    // directly.
    CBWindowController::reject();
}

} // namespace cv

#include "moc_UpdateProgressWindow.cpp"
