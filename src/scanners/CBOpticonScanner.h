#pragma once

#include "scanners/CBScanner.h"
#include "scanners/OpnDriver.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <functional>

namespace cv::scanners
{

// The Opticon batch scanner: it stores scans in its own memory and hands them over when it is
// connected. Started once at launch, it follows the driver's insert and remove events and, on
// every data-available event, reads all stored records, clears the device and hands the codes to
// the open document in one list. Without a driver the reader is simply never connected. Main
// thread only.
class CBOpticonScanner final : public CBScanner
{
public:
    using BarcodeSink = std::function<void(const QStringList&)>;

    // `driver` may be null (none installed); it must outlive the scanner.
    CBOpticonScanner(model::NotificationCenter& notifications, OpnDriver* driver,
                     BarcodeSink deliver);
    ~CBOpticonScanner() override;

    int scannerType() const override { return 2; }

    void start();
    void stop();
    bool isRunning() const { return m_running; }

    // The driver's event handler: insert, remove and data available.
    int handleDriverEvent(quint32 eventClass, quint32 eventKind);

    // Every stored record as a barcode text; the device is cleared when all were read. Empty when
    // any read fails.
    QStringList extractBarcodes();

    // The symbology's name for the log; "Unknown Symbology" for codes not in the table.
    static const char* symbologyName(quint8 code);

private:
    OpnDriver* m_driver;
    BarcodeSink m_deliver;
    OpnDriver::Handle m_interface = nullptr;
    bool m_running = false;
    // The records read when the device could not be cleared: they are still on it, and are not
    // delivered a second time.
    QList<QByteArray> m_uncleared;
    // Whether the last clear failed: a run of failures is logged once.
    bool m_clearFailing = false;
};

} // namespace cv::scanners
