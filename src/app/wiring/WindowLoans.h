#pragma once

#include "foundation/QtScheduler.h"
#include "model/core/ObserverHandle.h"
#include "userfields/LoanScannerStatus.h"
#include "userfields/widgets/LoanWindow.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QWidget;

namespace cv
{
class Alerts;
class UrlOpener;
} // namespace cv

namespace cv::document
{
class DocumentPort;
class UserDefaults;
} // namespace cv::document

namespace cv::mainwindow
{
class ActionRegistry;
}

namespace cv::model
{
class NotificationCenter;
}

namespace cv::userfields
{
class CBLoanManagerController;
}

namespace cv::app
{

class AppScanners;

// The phone link's status as its notifications tell it, and the attached reader as the
// application's scanners know it (none where the window has no scanners).
class NotifiedScannerStatus final : public userfields::LoanScannerStatus
{
public:
    explicit NotifiedScannerStatus(model::NotificationCenter& notifications);
    void setScanners(AppScanners* scanners) { m_scanners = scanners; }
    int phoneLinkStatus() const override { return m_phone; }
    int scannerType() const override;
    QString scannerName() const override;

private:
    int m_phone = userfields::kPhoneNotConnected;
    AppScanners* m_scanners = nullptr;
    model::ObserverHandle m_observer;
};

// The document window's loans: the loan editor that Lend and Return run, and the loan manager
// (Database > Loan Manager..., the toolbar's Loans), which takes the scanned barcodes while it is
// open. When the manager closes the database is saved and the folders, list and details reload.
class WindowLoans final : public QObject
{
    Q_OBJECT
public:
    struct Services {
        document::DocumentPort& document;
        document::UserDefaults& defaults;
        model::NotificationCenter& notifications;
        Alerts& alerts;
        UrlOpener& urlOpener;
        QWidget* mainWindow;
        // Writes the database's changes; a failure is shown to the user.
        std::function<void()> save;
        // Reloads the folders, the list and the details after the manager.
        std::function<void()> refreshWindow;
        // The window's commands, by action name (the pick lists, the phone link).
        mainwindow::ActionRegistry& registry;
    };

    explicit WindowLoans(Services services, QObject* parent = nullptr);
    ~WindowLoans() override;

    // What Lend and Return run.
    userfields::LoanEditorDialog& editor() { return m_editor; }
    const userfields::LoanEditorDialog& editor() const { return m_editor; }

    // The manager's command handlers.
    void route();
    // Runs the loan manager modally; returns when it closes.
    void runLoanManager();

    // The application's scanners, whose reader the manager names; none leaves it at none.
    void setScanners(AppScanners* scanners) { m_scanners.setScanners(scanners); }

    // The manager is open and takes scanned barcodes.
    bool isLoanManagerOpen() const { return m_manager != nullptr; }
    void sendToLoanManager(const QStringList& barcodes);

private:
    void visitWebsite();
    // Runs the command `name` with `data` as its sender's data; false when it has no handler.
    bool dispatch(const QString& name, const QVariant& data = {});

    Services m_services;
    userfields::LoanEditorDialog m_editor;
    NotifiedScannerStatus m_scanners;
    QtScheduler m_scheduler;
    userfields::CBLoanManagerController* m_manager = nullptr;
};

} // namespace cv::app
