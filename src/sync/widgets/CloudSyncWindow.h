#pragma once

#include "ui/CBWindowController.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace cv::sync
{

class CBCloudSync;

// The "CloudSync" window: the four counters, the overall and per-item progress with their status
// lines, the message log (newest first), the sync button that turns into Cancel while a run goes,
// and the close button. It renders the controller's state and refuses to close while a run goes.
// The errors of a run show in a sheet with a list; closing it checks again.
class CloudSyncWindow : public CBWindowController
{
    Q_OBJECT
public:
    // `sync` must outlive the window.
    explicit CloudSyncWindow(CBCloudSync& sync, QWidget* parent = nullptr);

    QPushButton* syncButton() const { return m_syncButton; }
    QPushButton* closeButton() const { return m_closeButton; }
    QLabel* counterLabel(int index) const { return m_counters[index]; }
    QPlainTextEdit* messagesView() const { return m_messages; }
    QDialog* errorListPanel() const { return m_errorPanel; }
    QListWidget* errorListTable() const { return m_errorTable; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void renderCounters();
    void renderProgress();
    void renderButtons();
    void showErrorList(const QStringList& errors);

    CBCloudSync& m_sync;
    QLabel* m_counters[4] = {};
    QLabel* m_user = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QLabel* m_progressMessage = nullptr;
    QProgressBar* m_progressBarSub = nullptr;
    QLabel* m_progressMessageSub = nullptr;
    QPlainTextEdit* m_messages = nullptr;
    QPushButton* m_syncButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    QDialog* m_errorPanel = nullptr;
    QListWidget* m_errorTable = nullptr;
};

} // namespace cv::sync
