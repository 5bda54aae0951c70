#pragma once

#include "ui/CBWindowController.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace cv
{

class SubmitController;

// The submission progress window: which item is being sent, a bar, and Cancel, which stops the
// run after the item in progress. It ends committed when the run's closing report was answered.
class SubmitProgressWindow : public CBWindowController
{
    Q_OBJECT
public:
    // The controller must outlive the window.
    explicit SubmitProgressWindow(SubmitController& controller, QWidget* parent = nullptr);

protected:
    // Escape and the close button stop the run as Cancel does; the window stays until it ends.
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showProgress();
    void cancelRun();

    SubmitController& m_controller;
    QLabel* m_message;
    QProgressBar* m_bar;
    QPushButton* m_cancelButton;
};

} // namespace cv
