/*
 * Shows the state of a cloud sync controller and passes the user's clicks back to it. The window
 * keeps no sync state of its own: each change signal makes it read the current values from the
 * controller again. Closing is the controller's decision, whether it is asked for by the close
 * button, the title bar or Escape. Errors go to a separate dialog whose closing is reported back
 * to the controller.
 */
#include "sync/widgets/CloudSyncWindow.h"

#include "sync/CBCloudSync.h"
#include "sync/TAVSyncService.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace cv::sync
{

using namespace Qt::StringLiterals;

CloudSyncWindow::CloudSyncWindow(CBCloudSync& sync, QWidget* parent)
    : CBWindowController(parent)
    , m_sync(sync)
{
    setObjectName(u"CloudSync"_s);
    setWindowTitle(tr("Sync with TAV Cloud"));
    auto* layout = new QVBoxLayout(this);

    m_user = new QLabel(this);
    m_user->setObjectName(u"loggedInUser"_s);
    layout->addWidget(m_user);

    auto* counters = new QFormLayout;
    // The order here, in titles and in the values of renderCounters() must stay the same, as the
    // index alone ties a label to its number: 0 is local changes, 3 is cloud deletions.
    const char* names[] = {"localChanges", "localDeletes", "cloudChanges", "cloudDeletes"};
    const QString titles[] = {tr("Local changes:"), tr("Local deletions:"), tr("Cloud changes:"),
                              tr("Cloud deletions:")};
    for (int i = 0; i < 4; ++i) {
        m_counters[i] = new QLabel(u"0"_s, this);
        m_counters[i]->setObjectName(QLatin1String(names[i]));
        counters->addRow(titles[i], m_counters[i]);
    }
    layout->addLayout(counters);

    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(u"progressBar"_s);
    // The controller reports progress as a fraction and the bar takes whole numbers, so
    // renderProgress() multiplies by 1000.
    m_progressBar->setRange(0, 1000);
    m_progressMessage = new QLabel(this);
    m_progressMessage->setObjectName(u"progressMessage"_s);
    m_progressBarSub = new QProgressBar(this);
    m_progressBarSub->setObjectName(u"progressBarSub"_s);
    m_progressBarSub->setRange(0, 1000);
    m_progressMessageSub = new QLabel(this);
    m_progressMessageSub->setObjectName(u"progressMessageSub"_s);
    // The casts give the braced list one element type; without them the loop could not deduce it
    // from bars and labels mixed.
    for (QWidget* widget :
         {static_cast<QWidget*>(m_progressBar), static_cast<QWidget*>(m_progressMessage),
          static_cast<QWidget*>(m_progressBarSub), static_cast<QWidget*>(m_progressMessageSub)})
        layout->addWidget(widget);

    m_messages = new QPlainTextEdit(this);
    m_messages->setObjectName(u"messagesView"_s);
    m_messages->setReadOnly(true);
    m_messages->setMinimumSize(460, 160);
    layout->addWidget(m_messages, 1);

    auto* buttons = new QHBoxLayout;
    m_closeButton = new QPushButton(tr("Close"), this);
    m_closeButton->setObjectName(u"closeButton"_s);
    m_syncButton = new QPushButton(tr("Sync Changes"), this);
    m_syncButton->setObjectName(u"syncButton"_s);
    m_syncButton->setDefault(true);
    buttons->addWidget(m_closeButton);
    buttons->addStretch(1);
    buttons->addWidget(m_syncButton);
    layout->addLayout(buttons);

    m_errorPanel = new QDialog(this);
    m_errorPanel->setObjectName(u"errorListPanel"_s);
    m_errorPanel->setWindowTitle(tr("Sync Errors"));
    auto* errorLayout = new QVBoxLayout(m_errorPanel);
    m_errorTable = new QListWidget(m_errorPanel);
    m_errorTable->setObjectName(u"errorListTable"_s);
    errorLayout->addWidget(m_errorTable);
    auto* errorButtons = new QDialogButtonBox(QDialogButtonBox::Close, m_errorPanel);
    errorLayout->addWidget(errorButtons);
    // A Close button has the reject role in a button box, so its click arrives as rejected, not
    // accepted.
    connect(errorButtons, &QDialogButtonBox::rejected, m_errorPanel, &QDialog::reject);
    // finished is emitted for the Close button and for Escape alike, so the controller hears of
    // the closing either way.
    connect(m_errorPanel, &QDialog::finished, &m_sync, &CBCloudSync::errorListClosed);

    connect(m_syncButton, &QPushButton::clicked, &m_sync, [this] { m_sync.syncChanges(); });
    // The button only asks. The window itself goes when the controller answers with
    // closeRequested.
    connect(m_closeButton, &QPushButton::clicked, &m_sync, [this] { m_sync.closeButtonClicked(); });
    // This path does not go through windowShouldClose(), so it checks for a run itself; a request
    // that arrives during a run is dropped.
    connect(&m_sync, &CBCloudSync::closeRequested, this, [this] {
        if (!m_sync.isRunning())
            done(kClosed);
    });
    connect(&m_sync, &CBCloudSync::countersChanged, this, &CloudSyncWindow::renderCounters);
    connect(&m_sync, &CBCloudSync::progressChanged, this, &CloudSyncWindow::renderProgress);
    connect(&m_sync, &CBCloudSync::buttonsChanged, this, &CloudSyncWindow::renderButtons);
    // The whole log is replaced on each change, since the controller hands over the full text and
    // not just the new line.
    connect(&m_sync, &CBCloudSync::messagesChanged, this,
            [this] { m_messages->setPlainText(m_sync.messages()); });
    connect(&m_sync, &CBCloudSync::errorListShown, this, &CloudSyncWindow::showErrorList);
    // The signals report later changes only, so the state the controller already has is drawn once
    // here.
    renderCounters();
    renderProgress();
    renderButtons();
}

void CloudSyncWindow::renderCounters()
{
    const int values[] = {m_sync.numLocalChanges(), m_sync.numLocalDeletes(),
                          m_sync.numCloudChanges(), m_sync.numCloudDeletes()};
    for (int i = 0; i < 4; ++i)
        m_counters[i]->setText(CBCloudSync::counterText(values[i]));
    const QString user = m_sync.loggedInUser();
    m_user->setText(user.isEmpty() ? tr("Not signed in to TAV Cloud")
                                   : tr("Signed in as %1").arg(user));
}

void CloudSyncWindow::renderProgress()
{
    // The conversion cuts off the rest: 0.3339 becomes 333 of 1000.
    m_progressBar->setValue(int(m_sync.progressValue() * 1000));
    m_progressBarSub->setValue(int(m_sync.progressValueSub() * 1000));
    m_progressMessage->setText(m_sync.progressMessage());
    m_progressMessageSub->setText(m_sync.progressMessageSub());
}

void CloudSyncWindow::renderButtons()
{
    m_syncButton->setText(m_sync.syncButtonTitle());
    m_syncButton->setEnabled(m_sync.syncButtonEnabled());
    // Disabled during a run even if the controller's own flag would allow closing.
    m_closeButton->setEnabled(m_sync.closeButtonEnabled() && !m_sync.isRunning());
}

void CloudSyncWindow::showErrorList(const QStringList& errors)
{
    // Cleared first, or the errors of an earlier run would stay above the new ones.
    m_errorTable->clear();
    m_errorTable->addItems(errors);
    // open() returns at once, so the controller's signal handling goes on while the list is
    // showing.
    m_errorPanel->open();
}

void CloudSyncWindow::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open, and the base class must not see it in that case.
    if (!m_sync.windowShouldClose()) {
        event->ignore();
        return;
    }
    CBWindowController::closeEvent(event);
}

// Escape reaches a dialog through reject() and not as a close event, so the same question is asked
// here.
void CloudSyncWindow::reject()
{
    if (m_sync.windowShouldClose())
        CBWindowController::reject();
}

} // namespace cv::sync

#include "moc_CloudSyncWindow.cpp"
