/*
 * Joins the scanners' services to one document window and its add window. Scanned codes go through
 * a sink set in the constructor to the add window's barcode intake, and the reasons it returns for
 * refused codes are gathered until a timer reports them together. Scanner and phone link changes
 * arrive by signal and notification and end in the refresh methods, which update the status line
 * button, the phone command's tooltip and the add window's buttons. That last group exists only
 * after the add window has announced itself, so it is held in guarded pointers and filled once on
 * creation.
 */
#include "app/wiring/WindowScanners.h"

#include "app/commands/WindowCommands.h"
#include "app/commands/WindowDatabaseCommands.h"
#include "app/lifecycle/AppScanners.h"
#include "document/BarcodeIntake.h"
#include "document/UserDefaults.h"
#include "foundation/Alerts.h"
#include "foundation/UrlOpener.h"
#include "mainwindow/menus/MainMenuLayout.h"
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/menus/ActionRegistry.h"
#include "model/core/NotificationCenter.h"
#include "online/AddWindowPresenter.h"
#include "online/OnlineSettings.h"
#include "online/widgets/AddWindow.h"
#include "online/widgets/SearchTabPage.h"
#include "scanners/ScannerNames.h"
#include "scanners/WebcamController.h"
#include "scanners/widgets/CBSkarpWindowController.h"
#include "scanners/widgets/CBWebcamScannerController.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <utility>

namespace cv::app
{

namespace
{

// The add window's phone button: an empty, half or full connection lamp.
QPixmap statusIconPixmap(int status)
{
    // Grey stands for every status other than the two tested below, so an unfamiliar value looks
    // unconnected.
    QColor colour(150, 150, 150);
    if (status == scanners::CBXMPP::kPhoneOnline)
        colour = QColor(40, 180, 60);
    else if (status == scanners::CBXMPP::kServerOnly)
        colour = QColor(240, 170, 30);
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(colour.darker(140));
    // The 12-pixel circle sits 2 pixels in from each edge of the 16-pixel pixmap, which leaves
    // room for the outline.
    painter.drawEllipse(QRectF(2, 2, 12, 12));
    return pixmap;
}

} // namespace

// The document window is the QObject parent of this object and the widget parent of the status
// button. The services are held as references, so what they refer to must outlive this object.
WindowScanners::WindowScanners(mainwindow::CBLayoutWindowController& window, Services services)
    : QObject(&window)
    , m_window(window)
    , m_services(services)
    , m_statusButton(new QToolButton(&window))
    , m_refusedTimer(new QTimer(this))
{
    WindowAddWindow& add = m_services.commands.addWindow();
    // The sink stays set after the constructor returns and holds both this object and the add
    // window's holder by reference; the destructor takes it away again.
    m_services.scanners.setBarcodeSink([this, &add](const QStringList& codes) {
        const QStringList refused = add.barcodes().receiveBarcodes(codes);
        if (!refused.isEmpty())
            noteRefusedCodes(refused);
    });
    // A scanner delivers a burst one code at a time: the burst is over after the gap that ends
    // a batch of the intake too.
    m_refusedTimer->setSingleShot(true);
    m_refusedTimer->setInterval(document::BarcodeIntake::kBurstGap);
    connect(m_refusedTimer, &QTimer::timeout, this, &WindowScanners::tellRefusedCodes);

    mainwindow::ActionRegistry& registry = m_services.commands.registry();
    registry.setHandler(QString::fromLatin1(kOpenTAVSkarp),
                        [this](QAction*) { openTAVSkarp(nullptr); });
    registry.setHandler(QString::fromLatin1(mainwindow::MainMenuCommands::kFindScanner),
                        [this](QAction*) { findScanner(); });
    registry.setHandler(QString::fromLatin1(mainwindow::MainMenuCommands::kActivateWebcam),
                        [this](QAction*) { activateWebcam(); });

    m_statusButton->setObjectName(QStringLiteral("scannerStatusButton"));
    m_statusButton->setAutoRaise(true);
    m_statusButton->setToolTip(tr("Look for a barcode scanner"));
    window.statusBar()->addPermanentWidget(m_statusButton);
    connect(m_statusButton, &QToolButton::clicked, this, &WindowScanners::findScanner);
    // The reader's type and the phone link's status change independently, so each has its own
    // subscription; both end in refreshScannerStatus.
    connect(&m_services.scanners.manager(), &scanners::CBScannerManager::scannerTypeChanged, this,
            &WindowScanners::refreshScannerStatus);
    m_statusObserver = m_services.notifications.addObserver(
        QString::fromLatin1(scanners::kSkarpScannerChangeStatus),
        [this](const model::Notification& n) {
            updateSkarpScannerIcons(
                n.userInfo.value(QString::fromLatin1(scanners::kObjectKey)).toInt());
        });
    // The scanner row cannot be built here because its page belongs to a window that is made
    // later.
    connect(&add, &WindowAddWindow::windowMade, this, &WindowScanners::addScannerRow);
    // The observer hears only of later changes, so the present status is applied by hand. This
    // also gives the status button its first text.
    updateSkarpScannerIcons(m_services.scanners.phoneLink().currentStatus());
}

// Without a barcode page that has a box layout nothing is added; the button pointers then stay
// null and the refresh methods pass over them.
void WindowScanners::addScannerRow(AddWindow& window)
{
    SearchTabPage* page = window.page(AddWindowPresenter::BarcodeTab);
    auto* layout = page ? qobject_cast<QBoxLayout*>(page->layout()) : nullptr;
    if (!layout)
        return;
    auto* row = new QHBoxLayout;
    m_addScannerButton = new QPushButton(page);
    m_addScannerButton->setObjectName(QStringLiteral("scannerButton"));
    m_addScannerButton->setFlat(true);
    m_addPhoneButton = new QPushButton(tr("Phone Scanner..."), page);
    m_addPhoneButton->setObjectName(QStringLiteral("TAVSkarpButton"));
    auto* webcam = new QPushButton(tr("Webcam..."), page);
    webcam->setObjectName(QStringLiteral("webcamButton"));
    row->addWidget(m_addScannerButton);
    row->addStretch(1);
    row->addWidget(m_addPhoneButton);
    row->addWidget(webcam);
    // The row was made without a parent; adding it hands it to the page's layout, while its
    // buttons are already children of the page.
    layout->addLayout(row);
    connect(m_addScannerButton, &QPushButton::clicked, this, &WindowScanners::findScanner);
    // The modal widget is looked up at the click, so the phone window opens over whichever dialog
    // is in front then. With none, the null parent falls back to the document window.
    connect(m_addPhoneButton, &QPushButton::clicked, this,
            [this] { openTAVSkarp(QApplication::activeModalWidget()); });
    connect(webcam, &QPushButton::clicked, this, &WindowScanners::activateWebcam);
    // The scanner button has no text and the phone button no icon until this call fills them.
    updateSkarpScannerIcons(m_services.scanners.phoneLink().currentStatus());
}

// The controller is declared before the window that uses it and so is destroyed after it; both
// live only until exec returns.
void WindowScanners::activateWebcam()
{
    scanners::WebcamController controller(m_services.scanners.cameras(),
                                          m_services.scanners.scheduler());
    const QString site =
        m_services.defaults.stringValue(QLatin1String(OnlineSettingsKeys::kMakerSite));
    UrlOpener& opener = m_services.urlOpener;
    Alerts& alerts = m_services.alerts;
    // The help path starts with a slash, so resolving it keeps the scheme, host and port of the
    // configured site but replaces any path typed there. An empty site leads to an alert instead.
    scanners::CBWebcamScannerController window(
        controller,
        [&opener, &alerts, site] {
            if (site.isEmpty())
                tellNoWebAddress(alerts, QLatin1String(OnlineSettingsKeys::kMakerSite));
            else
                opener.openUrl(
                    QUrl(site).resolved(QUrl(QStringLiteral("/comic/manual/mac/topic/webcam"))));
        },
        QApplication::activeModalWidget() ? QApplication::activeModalWidget() : &m_window);
    window.exec();
}

// The scanners' service can outlive this window, and a code delivered to the old sink would reach
// a destroyed object.
WindowScanners::~WindowScanners()
{
    m_services.scanners.setBarcodeSink({});
}

// The site is read once on opening and copied into the callback, so the web site button uses the
// address as it stood then.
void WindowScanners::openTAVSkarp(QWidget* parent)
{
    document::UserDefaults& defaults = m_services.defaults;
    UrlOpener& opener = m_services.urlOpener;
    Alerts& alerts = m_services.alerts;
    AppScanners& scanners = m_services.scanners;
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
                                             m_services.notifications, website,
                                             parent ? parent : &m_window);
    window.exec();
}

// Each field writes its setting when editing finishes, by Enter or loss of focus, not at each
// keystroke. The text is trimmed, and a blank field is stored as an empty string.
QWidget* WindowScanners::serverBox(QWidget* parent)
{
    auto* box = new QGroupBox(tr("Phone scanner server"), parent);
    auto* form = new QFormLayout(box);
    document::UserDefaults& defaults = m_services.defaults;
    const auto field = [box, form, &defaults](const char* key, const QString& label,
                                              const QString& placeholder) {
        auto* edit = new QLineEdit(defaults.stringValue(QLatin1String(key)), box);
        edit->setObjectName(QLatin1String(key));
        edit->setPlaceholderText(placeholder);
        form->addRow(label, edit);
        // The handler runs long after this method returns: it keeps the key as a bare pointer, so
        // only constants of static lifetime may be passed as keys. The field is its own context
        // object, which ends the connection with it.
        connect(edit, &QLineEdit::editingFinished, edit, [edit, key, &defaults] {
            defaults.setValue(QLatin1String(key), edit->text().trimmed());
        });
    };
    field(AppScanners::kSkarpServer, tr("Account domain:"), tr("the phone app's service"));
    field(AppScanners::kSkarpServerAddress, tr("Address:"), tr("the domain when empty"));
    field(AppScanners::kSkarpServerCertificate, tr("Certificate file:"),
          tr("for a server with its own certificate"));
    return box;
}

void WindowScanners::findScanner()
{
    m_services.scanners.manager().findScanner(true);
    // The texts are refreshed here too, because a search that leaves the scanner type unchanged
    // need not emit the signal.
    refreshScannerStatus();
}

// Starting a running timer restarts it, so each refusal postpones the alert. Three codes refused
// within the gap of one another give one alert with three lines.
void WindowScanners::noteRefusedCodes(const QStringList& reasons)
{
    m_refused += reasons;
    // Told once the scanner's own event is over (the alert runs a loop of its own); codes
    // refused while the alert is up are told after it.
    if (!m_tellingRefused)
        m_refusedTimer->start();
}

void WindowScanners::tellRefusedCodes()
{
    // The alert's event loop can deliver further timeouts, and the flag keeps a second alert from
    // opening over the first.
    if (m_tellingRefused || m_refused.isEmpty())
        return;
    // The list is emptied before the alert opens, so reasons that arrive meanwhile collect
    // separately and are not lost or told twice.
    const QStringList reasons = std::exchange(m_refused, {});
    m_tellingRefused = true;
    // The document window, and this object with it, may be destroyed while the alert is up; no
    // member may be touched after that.
    const QPointer<WindowScanners> self(this);
    m_services.alerts.ask({AlertStyle::Warning,
                           tr("Scanned Barcode"),
                           reasons.join(QLatin1Char('\n')),
                           {},
                           {QStringLiteral("OK")},
                           0,
                           0});
    if (!self)
        return;
    m_tellingRefused = false;
    // Reasons kept back during the alert had started no timer, so it is started now. Waiting the
    // full gap again lets a burst still under way finish first.
    if (!m_refused.isEmpty())
        m_refusedTimer->start();
}

void WindowScanners::refreshScannerStatus()
{
    const QString title = m_services.scanners.scannerStatusTitle();
    if (m_statusButton)
        m_statusButton->setText(title);
    if (m_addScannerButton)
        m_addScannerButton->setText(title);
}

void WindowScanners::updateSkarpScannerIcons(int status)
{
    // The command may have no item in the registry, in which case only the buttons are updated.
    if (QAction* item = m_services.commands.registry().find(QString::fromLatin1(kOpenTAVSkarp))) {
        switch (status) {
        case scanners::CBXMPP::kPhoneOnline:
            item->setToolTip(tr("TAV Skarp is ready to use"));
            break;
        case scanners::CBXMPP::kServerOnly:
            item->setToolTip(tr("Connected to Skarp Server"));
            break;
        case scanners::CBXMPP::kNotConnected:
        case scanners::CBXMPP::kDisconnected:
            item->setToolTip(tr("Connect to TAV Skarp"));
            break;
        // A status not listed leaves the previous tooltip in place.
        default:
            break;
        }
    }
    // Values above kServerOnly keep the last icon.
    if (m_addPhoneButton && status <= scanners::CBXMPP::kServerOnly)
        m_addPhoneButton->setIcon(QIcon(statusIconPixmap(status)));
    // Callers need only this one method to bring icons, tooltip and scanner texts up to date.
    refreshScannerStatus();
}

} // namespace cv::app

#include "moc_WindowScanners.cpp"
