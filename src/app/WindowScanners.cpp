/*
 * Ties the application's scanners to one document window: scanned barcodes go to its add window, a
 * status bar button shows the scanner status and starts a search, and a command opens the phone
 * scanner's window. Status arrives on two paths. A change of scanner type refreshes the button
 * alone, while a phone status notification passes through updateSkarpScannerIcons(), which sets
 * the command's tooltip and then refreshes the button too.
 */
#include "app/WindowScanners.h"

#include "app/AppScanners.h"
#include "app/WindowCommands.h"
#include "app/WindowDatabaseCommands.h"
#include "document/UserDefaults.h"
#include "foundation/UrlOpener.h"
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/menus/ActionRegistry.h"
#include "model/core/NotificationCenter.h"
#include "online/OnlineSettings.h"
#include "scanners/ScannerNames.h"
#include "scanners/widgets/CBSkarpWindowController.h"

#include <QAction>
#include <QStatusBar>
#include <QToolButton>
#include <QUrl>

namespace cv::app
{

WindowScanners::WindowScanners(mainwindow::CBLayoutWindowController& window, Services services)
    : QObject(&window)
    , m_window(window)
    , m_services(services)
    , m_statusButton(new QToolButton(&window))
{
    // The add window is looked up once and held by reference in the sink, while its barcode
    // receiver is asked for at each delivery.
    WindowAddWindow& add = m_services.commands.addWindow();
    m_services.scanners.setBarcodeSink(
        [&add](const QStringList& codes) { add.barcodes().receiveBarcodes(codes); });

    mainwindow::ActionRegistry& registry = m_services.commands.registry();
    registry.setHandler(QString::fromLatin1(kOpenTAVSkarp), [this](QAction*) { openTAVSkarp(); });

    m_statusButton->setObjectName(QStringLiteral("scannerStatusButton"));
    m_statusButton->setAutoRaise(true);
    m_statusButton->setToolTip(tr("Look for a barcode scanner"));
    // The status bar becomes the button's parent here, so the button's lifetime follows the bar
    // and not this object.
    window.statusBar()->addPermanentWidget(m_statusButton);
    connect(m_statusButton, &QToolButton::clicked, this, &WindowScanners::findScanner);
    connect(&m_services.scanners.manager(), &scanners::CBScannerManager::scannerTypeChanged, this,
            &WindowScanners::refreshScannerStatus);
    m_statusObserver = m_services.notifications.addObserver(
        QString::fromLatin1(scanners::kSkarpScannerChangeStatus),
        [this](const model::Notification& n) {
            updateSkarpScannerIcons(
                n.userInfo.value(QString::fromLatin1(scanners::kObjectKey)).toInt());
        });
    // Notifications report only later changes, so the present status is read once here. This also
    // gives the button its first text.
    updateSkarpScannerIcons(m_services.scanners.phoneLink().currentStatus());
}

WindowScanners::~WindowScanners()
{
    // The sink refers to this window's add window, so it must not stay behind with the
    // application's scanners.
    m_services.scanners.setBarcodeSink({});
}

void WindowScanners::openTAVSkarp()
{
    document::UserDefaults& defaults = m_services.defaults;
    UrlOpener& opener = m_services.urlOpener;
    Alerts& alerts = m_services.alerts;
    AppScanners& scanners = m_services.scanners;
    // Read once per opening: a site changed while the window is open counts from the next opening.
    const QString site = defaults.stringValue(QLatin1String(OnlineSettingsKeys::kMakerSite));
    std::function<void()> website = [&opener, &alerts, site] {
        if (site.isEmpty())
            tellNoWebAddress(alerts, QLatin1String(OnlineSettingsKeys::kMakerSite));
        else
            opener.openUrl(QUrl(site).resolved(QUrl(QStringLiteral("/skarp/"))));
    };
    // The window's connect button uses the server the user set.
    scanners.applyServerSettings();
    scanners::CBSkarpWindowController window(scanners.phoneLink(), scanners.phoneSettings(),
                                             m_services.notifications, website, &m_window);
    // exec() returns only after the window closes, so the local window lasts as long as it is
    // shown.
    window.exec();
}

void WindowScanners::findScanner()
{
    m_services.scanners.manager().findScanner(true);
    // Refreshed directly, so the text is also current after a search that leaves the scanner type
    // as it was.
    refreshScannerStatus();
}

void WindowScanners::refreshScannerStatus()
{
    if (m_statusButton)
        m_statusButton->setText(m_services.scanners.scannerStatusTitle());
}

void WindowScanners::updateSkarpScannerIcons(int status)
{
    // The registry may have no such action; then only the button is refreshed.
    if (QAction* item = m_services.commands.registry().find(QString::fromLatin1(kOpenTAVSkarp))) {
        switch (status) {
        case scanners::CBXMPP::kPhoneOnline:
            item->setToolTip(tr("TAV Skarp is ready to use"));
            break;
        case scanners::CBXMPP::kServerOnly:
            item->setToolTip(tr("Connected to Skarp Server"));
            break;
        // Both states offer the same next step to the user, so they share one tooltip.
        case scanners::CBXMPP::kNotConnected:
        case scanners::CBXMPP::kDisconnected:
            item->setToolTip(tr("Connect to TAV Skarp"));
            break;
        // A status not listed here leaves the previous tooltip in place.
        default:
            break;
        }
    }
    refreshScannerStatus();
}

} // namespace cv::app
