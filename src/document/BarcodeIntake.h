#pragma once

#include "foundation/Scheduler.h"

#include <QStringList>

#include <chrono>

namespace cv::document
{

class BarcodeRouter;
class OwnedBarcodeLookup;
class UserDefaults;

// Where every scanned barcode enters the open database. Scanners deliver codes one at a time; a
// burst of them (each within a second of the previous one) becomes one batch, and the batch goes
// to one place: the item list when it is a single code of an owned item, else an open edit
// window, else the loan manager, else the add window's barcode tab.
//
// Main thread only: scans, the burst timer and the routing all run there. Routing to the add
// window may block in its modal run while later scans are batched and routed (nested) to the
// open window.
class BarcodeIntake
{
public:
    // How long the intake waits after a scan for the next one of the same burst.
    static constexpr std::chrono::milliseconds kBurstGap{1000};

    // All four must outlive the intake.
    BarcodeIntake(Scheduler& scheduler, const UserDefaults& defaults, OwnedBarcodeLookup& owned,
                  BarcodeRouter& router);
    BarcodeIntake(const BarcodeIntake&) = delete;
    BarcodeIntake& operator=(const BarcodeIntake&) = delete;

    // The longest code a scanner can read: 13 digits and a 5-digit add-on.
    static constexpr int kMaximumBarcodeLength = 18;

    // Adds the codes, in order and without their spaces, to the pending batch and restarts the
    // burst timer. Codes that are empty once their spaces are gone are dropped; a call that
    // leaves nothing to add does not delay the batch. A code longer than any barcode (a stray
    // message, keys typed while a reader was expected) is refused: answers why, one sentence per
    // refused code.
    QStringList receiveBarcodes(const QStringList& barcodes);

    // The codes waiting for the burst timer, in arrival order (a code scanned twice is there
    // twice).
    const QStringList& pendingBarcodes() const { return m_pending; }
    bool isBatchScheduled() const { return m_burstTimer.isPending(); }

    // A code as the intake keeps it: every space (U+0020) removed, any other character kept.
    static QString normalizedBarcode(const QString& barcode);

private:
    void processBatch();
    bool showOwnedItem(const QStringList& batch);
    void route(const QStringList& batch);

    Scheduler& m_scheduler;
    const UserDefaults& m_defaults;
    OwnedBarcodeLookup& m_owned;
    BarcodeRouter& m_router;
    QStringList m_pending;
    ScheduledTask m_burstTimer; // last member: cancelled before the rest goes away
};

} // namespace cv::document
