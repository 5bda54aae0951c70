#pragma once

#include "foundation/Scheduler.h"
#include "scanners/CBScanner.h"
#include "scanners/ScannerKey.h"

#include <QMetaObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace cv::scanners
{

class UsbPresenceSource;

// The CueCat, a USB reader that types each scan as a burst of keys: F10, the reader's encoded
// output, Return. It swallows those keys before any window sees them, decodes the output and hands
// the barcode to the open document. It captures only while a CueCat is attached, so F10 stays an
// ordinary key for everyone else. Main thread only.
class CBCueCatScanner final : public CBScanner
{
public:
    static constexpr int kVendorId = 0x0458;
    static constexpr int kProductId = 0x0101;
    // A scan that takes longer than this from F10 to Return is dropped.
    static constexpr std::chrono::milliseconds kScanTimeout{2000};

    using BarcodeSink = std::function<void(const QStringList&)>;

    // `deliver` receives each decoded barcode (the open document's intake); `beep` sounds when a
    // scan cannot be decoded.
    CBCueCatScanner(model::NotificationCenter& notifications, Scheduler& scheduler,
                    BarcodeSink deliver, std::function<void()> beep = {});
    ~CBCueCatScanner() override;

    int scannerType() const override { return 1; }

    // Follows the USB bus: connected while the source counts a reader. Null stops following.
    void setPresenceSource(UsbPresenceSource* source);

    // True when the event belongs to a scan and must go no further.
    bool handleEvent(const ScannerKey& key);

    // Decodes the captured text into serial, type and code; the barcode to deliver or nothing.
    std::optional<QString> extractBarcode();
    // One dot-separated part of the reader's output, decoded; nothing when it cannot be.
    static std::optional<QString> extractString(const QString& text, int part);
    // A 12-digit code with its EAN-13 check digit appended.
    static QString withEanCheckDigit(const QString& code);

    // Ends a scan: the timer, the captured text and the scanning flag are cleared.
    void reset();

    bool isScanning() const { return m_scanning; }
    const QString& capturedText() const { return m_string; }
    const QString& serial() const { return m_serial; }
    const QString& type() const { return m_type; }
    const QString& code() const { return m_code; }

private:
    void startScan();

    Scheduler& m_scheduler;
    BarcodeSink m_deliver;
    std::function<void()> m_beep;
    UsbPresenceSource* m_presence = nullptr;
    QMetaObject::Connection m_presenceConnection;
    QString m_serial;
    QString m_type;
    QString m_code;
    bool m_scanning = false;
    QString m_string;
    ScheduledTask m_timer; // last: cancelled before the rest goes
};

} // namespace cv::scanners
