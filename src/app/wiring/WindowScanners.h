#pragma once

#include "model/core/ObserverHandle.h"

#include <QObject>
#include <QPointer>

#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QToolButton>

namespace cv
{
class AddWindow;
class Alerts;
class UrlOpener;
} // namespace cv

namespace cv::document
{
class UserDefaults;
}

namespace cv::model
{
class NotificationCenter;
}

namespace cv::mainwindow
{
class CBLayoutWindowController;
}

namespace cv::app
{

class AppScanners;
class WindowCommands;

// The scanners in a document window: scanned codes go to the window's barcode intake, the
// toolbar's phone item opens the phone link window and shows the link's state, and the status
// line shows which scanner is active (a click looks for a reader and says what it found).
class WindowScanners final : public QObject
{
    Q_OBJECT
public:
    struct Services {
        AppScanners& scanners;
        WindowCommands& commands;
        document::UserDefaults& defaults;
        model::NotificationCenter& notifications;
        UrlOpener& urlOpener;
        Alerts& alerts;
    };

    static constexpr char kOpenTAVSkarp[] = "TAVSkarp";

    WindowScanners(mainwindow::CBLayoutWindowController& window, Services services);
    ~WindowScanners() override;

    // The phone link window, modally over `parent` (the document window when null).
    void openTAVSkarp(QWidget* parent = nullptr);
    // The preferences' box where the user names the phone link's server.
    QWidget* serverBox(QWidget* parent);
    // The "Scanners" dialog with what was found.
    void findScanner();
    // The webcam window, modally.
    void activateWebcam();

    QToolButton* statusButton() const { return m_statusButton; }
    // The add window's scanner button on its barcode tab, once the add window is made.
    QPushButton* addWindowScannerButton() const { return m_addScannerButton; }

private:
    // The barcode tab's row: the scanner's state (a click looks for one), the phone link and the
    // webcam.
    void addScannerRow(AddWindow& window);
    void refreshScannerStatus();
    // Why scanned codes were not searched: the reasons of a burst are gathered and told in one
    // alert once it is over.
    void noteRefusedCodes(const QStringList& reasons);
    void tellRefusedCodes();
    void updateSkarpScannerIcons(int status);

    mainwindow::CBLayoutWindowController& m_window;
    Services m_services;
    QPointer<QToolButton> m_statusButton;
    QPointer<QPushButton> m_addScannerButton;
    QPointer<QPushButton> m_addPhoneButton;
    model::ObserverHandle m_statusObserver;
    QStringList m_refused;
    QTimer* m_refusedTimer = nullptr;
    bool m_tellingRefused = false;
};

} // namespace cv::app
