/*
 * Collects the keys a CueCat types and turns them into one barcode. handleEvent drives it: F10
 * opens a capture, further key-downs append to m_string, and Return decodes the text, delivers the
 * result and resets. The timer started with F10 calls the same reset, so an unfinished capture
 * doesn't swallow keys for long. The presence source decides whether F10 is taken at all.
 */
#include "scanners/CBCueCatScanner.h"

#include "foundation/CBDebugger.h"
#include "scanners/UsbPresenceSource.h"

#include <QByteArray>
#include <QtDebug>

namespace cv::scanners
{

namespace
{

// The reader's output is Base64 with the letter case swapped: lower case becomes upper case and
// everything else goes through the lower-case conversion.
QString swapCase(const QString& text)
{
    QString swapped;
    swapped.reserve(text.size());
    for (const QChar c : text)
        swapped.append(c.isLower() ? c.toUpper() : c.toLower());
    return swapped;
}

} // namespace

CBCueCatScanner::CBCueCatScanner(model::NotificationCenter& notifications, Scheduler& scheduler,
                                 BarcodeSink deliver, std::function<void()> beep)
    : CBScanner(notifications)
    , m_scheduler(scheduler)
    , m_deliver(std::move(deliver))
    , m_beep(std::move(beep))
{
}

CBCueCatScanner::~CBCueCatScanner()
{
    // The slot is a lambda holding `this` with no context object, so Qt would not drop the
    // connection by itself when the scanner goes.
    QObject::disconnect(m_presenceConnection);
    CV_DEBUG(QStringLiteral("dealloc CueCatScanner"));
}

void CBCueCatScanner::setPresenceSource(UsbPresenceSource* source)
{
    QObject::disconnect(m_presenceConnection);
    m_presence = source;
    if (!source)
        return;
    m_presenceConnection = QObject::connect(source, &UsbPresenceSource::presenceChanged, [this] {
        setConnected(m_presence && m_presence->presentCount() > 0);
    });
    // The signal reports later changes only, so the present count is read once here.
    setConnected(source->presentCount() > 0);
}

bool CBCueCatScanner::handleEvent(const ScannerKey& key)
{
    // Without a reader attached F10 is the user's own key.
    if (!m_scanning && !isConnected())
        return false;
    switch (key.kind) {
    case ScannerKey::Kind::KeyUp:
    case ScannerKey::Kind::ModifiersChanged:
        // While a capture runs, releases and modifier changes are swallowed too, so no window sees
        // half a keystroke.
        return m_scanning;
    case ScannerKey::Kind::KeyDown:
        if (key.keyCode == ScannerKey::kF10) {
            // F10 in the middle of a capture starts over with empty text.
            startScan();
            return true;
        }
        if (m_scanning && key.keyCode == ScannerKey::kReturn) {
            // Decoding has to come before reset(), which empties m_string.
            if (const std::optional<QString> barcode = extractBarcode(); barcode && m_deliver)
                m_deliver({*barcode});
            reset();
            return true;
        }
        if (m_scanning) {
            m_string.append(key.characters);
            return true;
        }
        return false;
    case ScannerKey::Kind::Other:
        // A click ends the capture; what was typed so far waits for the timer.
        m_scanning = false;
        return false;
    }
    return false;
}

void CBCueCatScanner::startScan()
{
    CV_DEBUG(QStringLiteral("CueCat scanning"));
    m_scanning = true;
    m_string.clear();
    m_timer = m_scheduler.singleShot(kScanTimeout, [this] { reset(); });
}

void CBCueCatScanner::reset()
{
    m_timer.cancel();
    m_string.clear();
    m_scanning = false;
}

std::optional<QString> CBCueCatScanner::extractString(const QString& text, int part)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    // Four dots make five parts; extractBarcode reads parts 1 to 3, and the outer two may be
    // empty.
    if (parts.size() != 5 || part < 0 || part >= parts.size() || parts.at(part).isEmpty())
        return std::nullopt;
    const QByteArray base64 = swapCase(parts.at(part)).toLatin1();
    // Without the abort option Qt skips invalid characters, and a garbled scan would decode to a
    // wrong code instead of failing.
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    QByteArray bytes = decoded.decoded;
    // For example, a decoded 0x06 becomes 0x45, the letter E.
    for (char& byte : bytes)
        byte = static_cast<char>(byte ^ 0x43);
    // The bytes end at the first zero, as the reader's text does.
    const qsizetype end = bytes.indexOf('\0');
    return QString::fromUtf8(end < 0 ? bytes : bytes.left(end));
}

QString CBCueCatScanner::withEanCheckDigit(const QString& code)
{
    int sum = 0;
    // Weights alternate 3, 1 from the rightmost digit. For 123456789012 the sum is 92, so the
    // check digit is 8; the outer % 10 turns a 10 into 0.
    int weight = 3;
    for (qsizetype i = code.size() - 1; i >= 0; --i) {
        sum += code.at(i).digitValue() * weight;
        weight = weight == 3 ? 1 : 3;
    }
    return code + QString::number((10 - sum % 10) % 10);
}

std::optional<QString> CBCueCatScanner::extractBarcode()
{
    const std::optional<QString> serial = extractString(m_string, 1);
    const std::optional<QString> type = extractString(m_string, 2);
    const std::optional<QString> code = extractString(m_string, 3);
    // Set on failure too, so the accessors describe the latest attempt, with empty text for a part
    // that didn't decode.
    m_serial = serial.value_or(QString());
    m_type = type.value_or(QString());
    m_code = code.value_or(QString());
    // The serial isn't needed for a barcode, so its failure alone doesn't reject the scan.
    if (!type || !code) {
        qInfo().noquote() << QStringLiteral("Could not decode CueCat string: '%1'").arg(m_string);
        if (m_beep)
            m_beep();
        return std::nullopt;
    }
    if (m_type == QLatin1String("E13") || m_type == QLatin1String("IBN")) {
        bool digits = false;
        m_code.toLongLong(&digits);
        // Codes of any other length, such as 13 digits, pass through unchanged.
        return m_code.size() == 12 && digits ? withEanCheckDigit(m_code) : m_code;
    }
    if (m_type == QLatin1String("IB5"))
        return m_code.left(13);
    if (m_type == QLatin1String("UPA") || m_type == QLatin1String("ITF") ||
        m_type == QLatin1String("C39"))
        return m_code;
    // An unlisted type is only logged; its code is still returned.
    qInfo().noquote() << QStringLiteral("Barcode '%1:%2' not suported").arg(m_type, m_code);
    return m_code;
}

} // namespace cv::scanners
