#pragma once

#include "ui/CBWindowController.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace cv
{

class UpdateAutomaticallyController;

// The progress window of the automatic update: the status line with its spinner state, the
// current item's line and bar, the whole run's line and bar, and Cancel, which stops the run
// after the item in flight. It closes when the controller asks.
class UpdateProgressWindow : public CBWindowController
{
    Q_OBJECT

public:
    // The controller must outlive the window.
    explicit UpdateProgressWindow(UpdateAutomaticallyController& controller,
                                  QWidget* parent = nullptr);

    QLabel* statusLine() const { return m_status; }
    QLabel* oneItemLine() const { return m_oneItem; }
    QLabel* allItemsLine() const { return m_allItems; }
    QProgressBar* oneItemBar() const { return m_oneItemBar; }
    QProgressBar* allItemsBar() const { return m_allItemsBar; }
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    void reject() override;

private:
    void showState();

    UpdateAutomaticallyController& m_controller;
    QLabel* m_status;
    QLabel* m_oneItem;
    QProgressBar* m_oneItemBar;
    QLabel* m_allItems;
    QProgressBar* m_allItemsBar;
    QPushButton* m_cancel;
};

} // namespace cv
