#include "document/BarcodeIntake.h"

#include "document/BarcodeRouter.h"
#include "document/OwnedBarcodeLookup.h"
#include "document/UserDefaults.h"

#include <utility>

namespace cv::document
{

namespace
{
// The user asked for a beep once per scanned batch.
bool beepsAfterScanning(const UserDefaults& defaults)
{
    return defaults.integerValue(
               QStringLiteral("kSearchPreferencesPlaySoundAfterScanningBarcode")) == 1;
}

// Names the code by its start only: it may be thousands of characters long.
QString refusal(const QString& code)
{
    constexpr int kShown = 24;
    const QString shown = code.size() > kShown ? code.left(kShown) + QChar(0x2026) : code;
    return QStringLiteral("The scanned code \"%1\" (%2 characters) was not searched: a barcode "
                          "has at most %3 digits, 13 and a 5-digit add-on.")
        .arg(shown)
        .arg(code.size())
        .arg(BarcodeIntake::kMaximumBarcodeLength);
}

} // namespace

BarcodeIntake::BarcodeIntake(Scheduler& scheduler, const UserDefaults& defaults,
                             OwnedBarcodeLookup& owned, BarcodeRouter& router)
    : m_scheduler(scheduler)
    , m_defaults(defaults)
    , m_owned(owned)
    , m_router(router)
{
}

QString BarcodeIntake::normalizedBarcode(const QString& barcode)
{
    QString code = barcode;
    code.remove(QLatin1Char(' '));
    return code;
}

QStringList BarcodeIntake::receiveBarcodes(const QStringList& barcodes)
{
    QStringList refused;
    bool added = false;
    for (const QString& barcode : barcodes) {
        QString code = normalizedBarcode(barcode);
        if (code.isEmpty())
            continue;
        if (code.size() > kMaximumBarcodeLength) {
            refused << refusal(code);
            continue;
        }
        m_pending.append(std::move(code));
        added = true;
    }
    if (!added)
        return refused;
    // Every scan restarts the full gap, so a burst of any length stays one batch.
    m_burstTimer = m_scheduler.singleShot(kBurstGap, [this] { processBatch(); });
    return refused;
}

void BarcodeIntake::processBatch()
{
    // The timer has fired: its handle has nothing left to cancel.
    m_burstTimer.release();
    // Take the batch now: routing may block in the add window's modal run, and codes scanned
    // meanwhile belong to the next batch, not to this one's clean-up.
    const QStringList batch = std::exchange(m_pending, {});
    if (batch.isEmpty())
        return;

    if (beepsAfterScanning(m_defaults))
        m_router.beep();
    if (showOwnedItem(batch))
        return;
    route(batch);
}

bool BarcodeIntake::showOwnedItem(const QStringList& batch)
{
    // While a window runs modally the user is in the middle of something (adding, editing), so
    // even an owned code goes to that window.
    if (batch.size() != 1 || m_router.isModalWindowRunning())
        return false;
    const QString& code = batch.front();
    if (!m_owned.ownsItemWithBarcode(code))
        return false;
    m_owned.showOwnedItem(code);
    return true;
}

void BarcodeIntake::route(const QStringList& batch)
{
    if (m_router.isEditWindowOpen()) {
        m_router.sendToEditWindow(batch);
        return;
    }
    if (m_router.isLoanManagerOpen()) {
        m_router.sendToLoanManager(batch);
        return;
    }
    m_router.sendToAddWindow(batch);
    // An add window that is already running modally has just taken the codes into its queue.
    if (m_router.isModalWindowRunning())
        return;
    // Blocks until the add window closes. Nothing of this object is touched afterwards, so the
    // intake's state is whatever the scans during the run left: their batch stays pending.
    m_router.runAddWindow();
}

} // namespace cv::document
