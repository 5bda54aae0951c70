#pragma once

#include "model/core/ObserverHandle.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace cv::model
{
class NotificationCenter;
}

namespace cv::scanners
{

class CBOpticonScanner;
class CBScanner;
class ScannerDialog;

// Which hardware reader is attached, for the windows that show a scanner status (the add window,
// the status line, the loan manager): it follows the readers' connect and disconnect
// notifications, starts the Opticon driver at launch and, on the user's request, looks for a
// reader and reports the result in the "Scanners" dialog. Main thread only.
class CBScannerManager final : public QObject
{
    Q_OBJECT
public:
    using DialogFactory = std::function<std::unique_ptr<ScannerDialog>(CBScannerManager&)>;

    // The readers and the center must outlive the manager.
    CBScannerManager(model::NotificationCenter& notifications, const CBScanner& cueCat,
                     CBOpticonScanner& opticon);
    ~CBScannerManager() override;

    // How the dialog is made the first time it is needed; without one nothing is shown.
    void setDialogFactory(DialogFactory factory) { m_dialogFactory = std::move(factory); }

    // At launch: the Opticon driver starts.
    void initializeScanners();
    // Re-determines the reader; `showDialog` (a user's request) shows the result modally.
    void findScanner(bool showDialog);
    // The dialog's button.
    void closeScannerDialog();

    int scannerType() const { return m_scannerType; }
    void setScannerType(int type);
    bool isSearching() const { return m_searching; }
    void setSearching(bool searching);
    bool isRunningModal() const { return m_runModal; }

    // "CueCat Scanner", "Opticon Scanner" or "No Scanner".
    QString scannerName() const;
    // "Finding scanner...", "Found: <name>" or "No Scanner Found".
    QString scannerDialogText() const;

signals:
    // scannerType, and with it scannerName and scannerDialogText, changed.
    void scannerTypeChanged();
    void scannerDialogTextChanged(const QString& text);

private:
    void textMayHaveChanged(const QString& before);

    model::NotificationCenter& m_notifications;
    const CBScanner& m_cueCat;
    CBOpticonScanner& m_opticon;
    DialogFactory m_dialogFactory;
    std::unique_ptr<ScannerDialog> m_dialog;
    int m_scannerType = 0;
    bool m_searching = false;
    bool m_runModal = false;
    // The dialog runs modally now (shown by a findScanner of its own).
    bool m_dialogRunning = false;
    model::ObserverHandle m_connectObserver;
    model::ObserverHandle m_disconnectObserver;
};

} // namespace cv::scanners
