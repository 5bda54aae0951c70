/*
 * Builds the phone link window, shows the link's status and lets the user store or clear the Skarp
 * ID. Status flows one way: the client's current status fills the window at construction, then
 * status notifications go through updateUIWithStatus(), which looks up the display. The ID flows
 * from the settings into the field at the start and back when the Apply button is clicked.
 * setApplyState() keeps the flag, the button text and the field's read-only state in step, so
 * changes of m_hasSkarpID should go through it.
 */
#include "scanners/widgets/CBSkarpWindowController.h"

#include "model/core/NotificationCenter.h"
#include "scanners/CBSettingsManager.h"
#include "scanners/CBXMPP.h"
#include "scanners/ScannerNames.h"
#include "scanners/SkarpStatus.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace cv::scanners
{

namespace
{

// The status icons: a lamp that is green when the phone app is there, amber when only the server
// is, grey otherwise.
QPixmap statusPixmap(const QString& icon)
{
    // Grey is the starting value, so any icon name other than the two tested below gives the grey
    // lamp.
    QColor colour(150, 150, 150);
    if (icon == QLatin1String("icon_status_active"))
        colour = QColor(40, 180, 60);
    else if (icon == QLatin1String("icon_status_half"))
        colour = QColor(240, 170, 30);
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(colour.darker(140));
    // The circle is 16 wide in a pixmap of 20, which leaves 2 pixels on each side for the outline
    // and its smoothed edge.
    painter.drawEllipse(QRectF(2, 2, 16, 16));
    return pixmap;
}

} // namespace

CBSkarpWindowController::CBSkarpWindowController(CBXMPP& client, CBSettingsManager& settings,
                                                 model::NotificationCenter& notifications,
                                                 std::function<void()> openWebsite, QWidget* parent)
    : QDialog(parent)
    , m_client(client)
    , m_settings(settings)
    , m_statusImage(new QLabel(this))
    , m_statusText(new QLabel(this))
    , m_idField(new QLineEdit(this))
    , m_apply(new QPushButton(this))
    , m_connect(new QPushButton(tr("Connect"), this))
    , m_disconnect(new QPushButton(tr("Disconnect"), this))
{
    setObjectName(QStringLiteral("SkarpScanner"));
    setWindowTitle(tr("TAV Skarp Phone Scanner"));
    m_statusText->setObjectName(QStringLiteral("connectionStatus"));
    m_idField->setObjectName(QStringLiteral("skarpIDTextField"));
    m_idField->setPlaceholderText(tr("The Skarp ID shown by the phone app"));
    m_apply->setObjectName(QStringLiteral("applyButton"));
    auto* close = new QPushButton(tr("Close"), this);
    auto* website = new QPushButton(tr("What is TAV Skarp?"), this);
    website->setFlat(true);

    auto* status = new QHBoxLayout;
    status->addWidget(m_statusImage);
    status->addWidget(m_statusText, 1);
    auto* id = new QHBoxLayout;
    id->addWidget(m_idField, 1);
    id->addWidget(m_apply);
    auto* form = new QFormLayout;
    form->addRow(tr("Status:"), status);
    form->addRow(tr("Skarp ID:"), id);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(website);
    buttons->addStretch(1);
    buttons->addWidget(m_connect);
    buttons->addWidget(m_disconnect);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // A stored ID opens the window locked with "Clear" on the button; with none the field is
    // editable and the button says "Apply". The text must be set first, since the state is taken
    // from it.
    m_idField->setText(m_settings.buddyId());
    setApplyState(!m_idField->text().isEmpty());
    // Notifications report only changes, so the status the link already has must be read from the
    // client once.
    updateUIWithStatus(m_client.currentStatus());
    m_statusObserver = notifications.addObserver(
        QString::fromLatin1(kSkarpScannerChangeStatus), [this](const model::Notification& n) {
            // A notification without a number under this key reads as 0, which shows as "Not
            // Connected".
            updateUIWithStatus(n.userInfo.value(QString::fromLatin1(kObjectKey)).toInt());
        });

    connect(m_apply, &QPushButton::clicked, this, &CBSkarpWindowController::saveIDClicked);
    connect(m_connect, &QPushButton::clicked, this, [this] {
        // Checked at each click rather than at construction, so a server named while the window is
        // open is accepted.
        if (!m_client.server().isSet()) {
            QMessageBox::information(this, windowTitle(),
                                     tr("The phone scanner's server is not set. Name it on the "
                                        "phone scanner page of the preferences first."));
            return;
        }
        m_client.connectXMPP();
    });
    // The buttons only ask the client; the text and lamp change when a status notification
    // arrives.
    connect(m_disconnect, &QPushButton::clicked, this, [this] { m_client.disconnectXMPP(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The callback is captured by copy because the constructor's parameter is gone by the time of
    // a click. With no callback the button is hidden.
    if (openWebsite)
        connect(website, &QPushButton::clicked, this, [openWebsite] { openWebsite(); });
    else
        website->hide();
}

CBSkarpWindowController::~CBSkarpWindowController() = default;

void CBSkarpWindowController::updateUIWithStatus(int status)
{
    const std::optional<SkarpStatusDisplay> display = skarpStatusDisplay(status);
    // An unknown status leaves the icon, the text and the scan flag all as they were.
    if (!display)
        return;
    m_icon = display->icon;
    m_statusImage->setPixmap(statusPixmap(m_icon));
    m_statusText->setText(display->connectionStatus);
    m_scanEnabled = display->scanEnabled;
}

// One button does two jobs, chosen by m_hasSkarpID: with an ID in place it clears the field and
// the setting, otherwise it stores what was typed. Storing " 12 " saves "12", and an entry of
// spaces only counts as empty and saves nothing.
void CBSkarpWindowController::saveIDClicked()
{
    const QString id = m_idField->text().trimmed();
    if (m_hasSkarpID) {
        m_idField->clear();
        setApplyState(false);
        // An empty value is stored under the key, so the next window built from these settings
        // should start editable.
        m_settings.setObjectForKey({}, QLatin1String(CBSettingsManager::kPreferencesBuddyID));
    } else if (id.isEmpty()) {
        setApplyState(false);
    } else {
        setApplyState(true);
        m_settings.setObjectForKey(id, QLatin1String(CBSettingsManager::kPreferencesBuddyID));
    }
}

QString CBSkarpWindowController::skarpID() const
{
    return m_idField->text();
}

QString CBSkarpWindowController::applyButtonText() const
{
    return m_apply->text();
}

QString CBSkarpWindowController::connectionStatus() const
{
    return m_statusText->text();
}

void CBSkarpWindowController::setApplyState(bool hasID)
{
    m_hasSkarpID = hasID;
    m_apply->setText(hasID ? tr("Clear") : tr("Apply"));
    // A stored ID cannot be edited in place: the user has to clear it first, and the next click
    // then stores the new one.
    m_idField->setReadOnly(hasID);
}

} // namespace cv::scanners

#include "moc_CBSkarpWindowController.cpp"
