#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace cv::document
{
class UserDefaults;
}

namespace cv::model
{
class Context;
}

namespace cv::mainwindow
{
class FolderPanelController;
}

namespace cv::app
{

// Reminds the user of loans past their due date once per document window: when its folders
// first show a folder, if the setting "Notify me about overdue loans at startup" is on and an
// open loan is overdue, it asks whether to open the loan manager. Ticking "Don't notify me about
// overdue loans" switches the setting off.
class OverdueLoansReminder final : public QObject
{
    Q_OBJECT
public:
    struct Services {
        model::Context& context;
        document::UserDefaults& defaults;
        QWidget* mainWindow;
        // Runs the loan manager modally.
        std::function<void()> openLoanManager;
    };

    // Watches `folders` for their first chosen folder; `services` must outlive this.
    OverdueLoansReminder(Services services, mainwindow::FolderPanelController& folders,
                         QObject* parent);

    // Asks, the first time only, when the setting wants it and a loan is overdue.
    void remind();

private:
    Services m_services;
    bool m_didShow = false;
};

} // namespace cv::app
