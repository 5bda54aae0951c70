#pragma once

#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;
class QProgressBar;

namespace cv::mainwindow
{

class StatusLineController;

// The strip under the document window's panes: the item counts and, while a slow operation runs,
// a busy indicator beside them. It renders the controller's state and holds no rule.
class StatusBarView : public QWidget
{
    Q_OBJECT
public:
    explicit StatusBarView(StatusLineController& controller, QWidget* parent = nullptr);

    QLabel* textLabel() const { return m_text; }
    QProgressBar* spinner() const { return m_spinner; }

private:
    QLabel* m_text = nullptr;
    QProgressBar* m_spinner = nullptr;
};

// Forwards the quick-search field's typing to the controller and shows the controller's text
// when it changes from elsewhere.
void bindSearchField(QLineEdit& field, StatusLineController& controller);

// Keeps the toolbar's sync item showing whether changes wait to be synced: its tool tip and its
// image (a theme icon of the controller's image name, else a standard one).
void bindSyncStatusAction(QAction& action, StatusLineController& controller);

} // namespace cv::mainwindow
