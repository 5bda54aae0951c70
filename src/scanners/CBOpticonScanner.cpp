/*
 * Drives the Opticon reader through its driver and turns stored records into barcode texts.
 * start() opens a handle, installs handleDriverEvent and enables polling; from then on driver
 * events either change the connection state or run extractBarcodes, whose result goes to the sink.
 * extractBarcodes reads everything before it clears the device, and m_uncleared carries records
 * over a failed clear so they aren't delivered again. stop() undoes start() and also serves as its
 * cleanup after a failure.
 */
#include "scanners/CBOpticonScanner.h"

#include <QtDebug>

#include <array>
#include <optional>

namespace cv::scanners
{

namespace
{

constexpr char kExtract[] = "NSArray *extractBarcodes(OPNInterface)";

// One driver code with the name logged for it; symbologyName searches the rows by code.
struct Symbology {
    const char* name;
    quint8 code;
};

// The driver's symbology codes, for the log.
constexpr std::array<Symbology, 46> kSymbologies{{
    {"Bookland", 22},
    {"Codabar", 2},
    {"Code-11", 7},
    {"Code-32", 32},
    {"Code-128", 3},
    {"Code-39", 1},
    {"Code-39 full ASCII", 19},
    {"Code-93", 23},
    {"Composite", 40},
    {"Coupon", 24},
    {"D 2 of 5", 4},
    {"Data Matrix", 27},
    {"EAN-128", 15},
    {"EAN-13", 11},
    {"EAN-13 + 2", 75},
    {"EAN-13 + 5", 139},
    {"EAN-8", 10},
    {"EAN-8 + 2", 74},
    {"EAN-8 + 5", 138},
    {"IATA", 5},
    {"ISBT-128", 21},
    {"ISBT-128 concatenated", 31},
    {"ITF", 6},
    {"Macro PDF", 41},
    {"MSI", 14},
    {"PDF-417", 17},
    {"Postbar (Canada)", 33},
    {"Postnet (US)", 30},
    {"Postal (Australia)", 34},
    {"Postal (Japan)", 35},
    {"Postal (UK)", 36},
    {"QR-code", 28},
    {"RSS-limited", 38},
    {"RSS-14", 37},
    {"RSS-expanded", 39},
    {"Signature", 42},
    {"Tri-Optic", 43},
    {"UPC-A", 8},
    {"UPC-A + 2", 72},
    {"UPC-A + 5", 136},
    {"UPC-E", 9},
    {"UPC-E + 2", 73},
    {"UPC-E + 5", 137},
    {"UPC-E1", 16},
    {"UPC-E1 + 2", 80},
    {"UPC-E1 + 5", 144},
}};

// The record's text as delivered: cut to its length byte, the add-on removed. Nothing for a
// record too short for its own cut, whose length would come out negative.
std::optional<QString> recordText(const quint8* record, bool timeStamps)
{
    // Byte 0 is the length, byte 1 the symbology, and the text starts at byte 2.
    const int length = record[0];
    const quint8 symbology = record[1];
    const char* text = reinterpret_cast<const char*>(record + 2);
    const QString full = QString::fromLatin1(text, qstrnlen(text, OpnDriver::kRecordSize - 2));
    if (length == 0 || full.isEmpty())
        return std::nullopt;
    // The length counts more than the text: one extra, or five with time stamps. A 13-digit code
    // has length 14 without them and 18 with them.
    const int cut = length - (timeStamps ? 5 : 1);
    if (cut <= 0)
        return std::nullopt;
    QString barcode = full.left(cut);
    switch (symbology) {
    case 75:  // EAN-13 + 2
    case 139: // EAN-13 + 5
        // Keeps the first 13 characters rather than chopping a suffix, so a shorter text stays
        // whole.
        return barcode.left(13);
    case 72: // UPC-A + 2
    case 73: // UPC-E + 2
    case 74: // EAN-8 + 2
    case 80: // UPC-E1 + 2
        // A text no longer than its add-on would leave no code, so it is rejected. A 14-character
        // UPC-A + 2 text leaves 12.
        if (barcode.size() <= 2)
            return std::nullopt;
        barcode.chop(2);
        return barcode;
    case 137: // UPC-E + 5
    case 138: // EAN-8 + 5
    case 144: // UPC-E1 + 5
        if (barcode.size() <= 5)
            return std::nullopt;
        barcode.chop(5);
        return barcode;
    default:
        // UPC-A + 5 (136) keeps its add-on, as it always has.
        return barcode;
    }
}

} // namespace

CBOpticonScanner::CBOpticonScanner(model::NotificationCenter& notifications, OpnDriver* driver,
                                   BarcodeSink deliver)
    : CBScanner(notifications)
    , m_driver(driver)
    , m_deliver(std::move(deliver))
{
}

CBOpticonScanner::~CBOpticonScanner()
{
    stop();
}

void CBOpticonScanner::start()
{
    // A second start() does nothing; after a failed one m_running is still false, so it can be
    // tried again.
    if (m_running || !m_driver)
        return;
    m_interface = m_driver->CreateOPNInterface();
    // Driver events tell only of later changes, so the device is asked once whether it is there
    // now.
    setConnected(m_driver->interrogateCmd(m_interface) != -1);
    const bool installed =
        m_driver->installEventHandler([this](quint32 eventClass, quint32 eventKind) {
            return handleDriverEvent(eventClass, eventKind);
        });
    if (!installed) {
        qInfo("%s: InstallApplicationEventHandler failed!", "-[CBOpticonScanner start]");
        stop();
        return;
    }
    char version[10] = {};
    // The buffer is zeroed and one byte longer than the limit passed, so the text still ends if
    // the driver fills all nine.
    m_driver->getLibraryVersion(m_interface, version, 9);
    qInfo("%s [%i]: Library Version: %s", __FILE__, __LINE__, version);
    if (m_driver->enablePolling(m_interface) != 0) {
        qInfo("%s: enablePolling failed", "-[CBOpticonScanner start]");
        stop();
        return;
    }
    m_running = true;
}

// Also runs from the destructor and from a start() that failed halfway, so each step copes with a
// missing driver or handle. The connection state and m_uncleared stay as they are.
void CBOpticonScanner::stop()
{
    if (m_driver) {
        // Events that were on their way when the handle went are not served.
        m_driver->installEventHandler({});
        if (m_interface) {
            m_driver->disablePolling(m_interface);
            m_driver->DestroyOPNInterface(m_interface);
        }
    }
    m_interface = nullptr;
    m_running = false;
}

int CBOpticonScanner::handleDriverEvent(quint32 eventClass, quint32 eventKind)
{
    // Class and kinds come from the driver at run time; events that match none are handed back as
    // not handled.
    if (!m_driver || eventClass != m_driver->getEventClass())
        return OpnDriver::kEventNotHandled;
    const bool insert = eventKind == m_driver->getEventKindInsert();
    const bool remove = eventKind == m_driver->getEventKindRemove();
    const bool data = eventKind == m_driver->getEventKindDataAvailable();
    if (!insert && !remove && !data)
        return OpnDriver::kEventNotHandled;
    // The driver's own events are still claimed while stopped, but cause no work.
    if (!m_running || !m_interface)
        return 0;
    if (insert) {
        qInfo("Opticon scanner inserted");
        setConnected(true);
    } else if (remove) {
        qInfo("Opticon scanner removed");
        setConnected(false);
    } else {
        const QStringList barcodes = extractBarcodes();
        if (!barcodes.isEmpty() && m_deliver)
            m_deliver(barcodes);
    }
    return 0;
}

// Each early return leaves before clearDataCmd, so a failed read drops the codes collected so far
// but keeps the records on the device for another attempt.
QStringList CBOpticonScanner::extractBarcodes()
{
    if (!m_driver || !m_interface)
        return {};
    quint32 count = 0;
    if (m_driver->readData(m_interface, &count) != 0) {
        qInfo("%s: readData() failed", kExtract);
        return {};
    }
    quint8 ascii = 0;
    if (m_driver->getASCIIMode(m_interface, &ascii) != 0) {
        qInfo("%s: getASCIIMode() failed", kExtract);
        return {};
    }
    if (ascii == 0) {
        qInfo("%s: no ASCII mode", kExtract);
        return {};
    }
    // The clock mode tells recordText whether to cut the time stamp off each record.
    quint8 rtc = 0;
    if (m_driver->getRTCMode(m_interface, &rtc) != 0) {
        qInfo("%s: getRTCMode() failed", kExtract);
        return {};
    }
    QStringList barcodes;
    QList<QByteArray> records;
    // True while the records match m_uncleared from index 0 on. If A and B were left over and the
    // device now holds A, B, C, only C is delivered. After the first mismatch it stays false, so a
    // later record equal to an old one still counts as new.
    bool unclearedSoFar = true;
    // One spare zero byte past the driver's record ends its text in every case.
    std::array<quint8, OpnDriver::kRecordSize + 1> record{};
    for (quint32 index = 0; index < count; ++index) {
        // Leftover bytes of a longer record would otherwise follow a shorter one and upset the
        // comparison with m_uncleared.
        record.fill(0);
        // Passed by pointer, so it is set to the full size again for each record.
        quint32 length = OpnDriver::kRecordSize;
        if (m_driver->getBarcode(m_interface, record.data(), index, &length) != 0) {
            qInfo("%s: getBarcode() failed", kExtract);
            return {};
        }
        // Stored before any record is skipped, so positions in m_uncleared match the device's
        // indexes.
        records.append(
            QByteArray(reinterpret_cast<const char*>(record.data()), int(record.size())));
        // The records a failed clear left on the device were delivered when they were read.
        unclearedSoFar = unclearedSoFar && index < quint32(m_uncleared.size()) &&
                         m_uncleared.at(qsizetype(index)) == records.back();
        if (unclearedSoFar)
            continue;
        const std::optional<QString> barcode = recordText(record.data(), rtc != 0);
        if (!barcode)
            continue;
        qInfo("Code type: %s", symbologyName(record[1]));
        qInfo().noquote() << QStringLiteral("code %1: %2").arg(index, 3).arg(*barcode);
        barcodes.append(*barcode);
    }
    if (m_driver->clearDataCmd(m_interface) != 0) {
        // A device whose clear keeps failing is polled every second: the log says so once per
        // run of failures, not once a second.
        if (!m_clearFailing)
            qInfo("%s: clearDataCmd() failed", kExtract);
        m_clearFailing = true;
        // The device keeps them and says so again at its next poll.
        m_uncleared = records;
    } else {
        m_clearFailing = false;
        m_uncleared.clear();
    }
    // Returned even when the clear failed; m_uncleared keeps the next read from repeating them.
    return barcodes;
}

// The names are string literals, so the pointer stays valid for the whole run.
const char* CBOpticonScanner::symbologyName(quint8 code)
{
    for (const Symbology& row : kSymbologies) {
        if (row.code == code)
            return row.name;
    }
    return "Unknown Symbology";
}

} // namespace cv::scanners
