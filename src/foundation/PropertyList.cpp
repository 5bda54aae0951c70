#include "foundation/PropertyList.h"

#include "foundation/AtomicWrite.h"
#include "foundation/BinaryPropertyList.h"
#include "foundation/XmlPropertyListCheck.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimeZone>

#include <plist/plist.h>

#include <limits>
#include <memory>
#include <optional>
#include <utility>

namespace cv::PropertyList
{

namespace
{

// Preferences and field names are a few kilobytes; anything near this is not ours.
constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;

// libplist and the conversion below recurse once per level of arrays and dictionaries, so a few
// megabytes of nesting would exhaust the stack. Our files nest a handful of levels.
constexpr int kMaxNesting = 512;

// A binary file may reference one object many times, and every reference is a value of its own
// once read. No file expands past what the largest XML file could spell out ("<true/>" and a line
// break are eight bytes), so memory stays in proportion to the largest file we read.
constexpr quint64 kMaxValues = kMaxFileSize / 8;

struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// Property list dates count seconds from the start of 2001 in UTC.
const QDateTime& referenceDate()
{
    static const QDateTime epoch(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return epoch;
}

// Texts exactly as stored: QString::fromUtf8 would drop a leading U+FEFF.
QString utf8Text(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

struct FreeDeleter {
    void operator()(void* memory) const { free(memory); }
};
using MallocPtr = std::unique_ptr<void, FreeDeleter>;

// The XML libplist writes for one node; the only place some of a node's value is exact.
QByteArray nodeXml(plist_t node)
{
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(node, &xml, &length);
    const MallocPtr owner(xml);
    return xml ? QByteArray(xml, static_cast<qsizetype>(length)) : QByteArray();
}

std::optional<QVariant> integerValue(plist_t node)
{
    uint64_t value = 0;
    plist_get_uint_val(node, &value);
    if (value <= uint64_t(std::numeric_limits<qint64>::max()))
        return QVariant(static_cast<qint64>(value));
    // The same 64 bits are a negative number or one from 2^63 up; only the node's text tells.
    const bool negative = nodeXml(node).contains("<integer>-");
    return negative ? QVariant(static_cast<qint64>(value)) : QVariant(quint64(value));
}

std::optional<QVariant> dateValue(plist_t node)
{
    int32_t seconds = 0;
    int32_t micros = 0;
    plist_get_date_val(node, &seconds, &micros);
    // XML dates carry whole seconds; a fraction here would have lost its sign.
    if (micros != 0)
        return std::nullopt;
    if (seconds != std::numeric_limits<int32_t>::min())
        return QVariant(referenceDate().addSecs(seconds));
    // libplist clamps dates past 32-bit seconds to the lowest value; its text keeps the date,
    // with the year unpadded below 1000.
    static const QRegularExpression pattern(
        QStringLiteral("<date>(\\d+)-(\\d\\d)-(\\d\\d)T(\\d\\d):(\\d\\d):(\\d\\d)Z</date>"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(nodeXml(node)));
    if (!match.hasMatch())
        return std::nullopt;
    auto part = [&match](int i) { return match.capturedView(i).toInt(); };
    const QDate day(part(1), part(2), part(3));
    const QTime time(part(4), part(5), part(6));
    if (part(1) < 1 || !day.isValid() || !time.isValid())
        return std::nullopt;
    return QVariant(QDateTime(day, time, QTimeZone::utc()));
}

std::optional<QVariant> toVariant(plist_t node, int depth);

// Through the iterator: reaching items by index walks the list from its start every time.
std::optional<QVariant> arrayToVariant(plist_t node, int depth)
{
    QVariantList list;
    list.reserve(plist_array_get_size(node));
    plist_array_iter iter = nullptr;
    plist_array_new_iter(node, &iter);
    const MallocPtr owner(iter);
    for (;;) {
        plist_t element = nullptr;
        plist_array_next_item(node, iter, &element);
        if (!element)
            return list;
        std::optional<QVariant> item = toVariant(element, depth + 1);
        if (!item)
            return std::nullopt;
        list.append(std::move(*item));
    }
}

std::optional<QVariant> dictToVariant(plist_t node, int depth)
{
    QVariantMap map;
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(node, &iter);
    const MallocPtr owner(iter);
    for (;;) {
        char* key = nullptr;
        plist_t element = nullptr;
        plist_dict_next_item(node, iter, &key, &element);
        const MallocPtr keyOwner(key);
        if (!element)
            return map;
        std::optional<QVariant> item = toVariant(element, depth + 1);
        if (!item)
            return std::nullopt;
        map.insert(utf8Text(key), std::move(*item));
    }
}

std::optional<QVariant> toVariant(plist_t node, int depth)
{
    if (!node || depth > kMaxNesting)
        return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return QVariant(value != 0);
    }
    case PLIST_UINT:
        return integerValue(node);
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return QVariant(value);
    }
    case PLIST_STRING: {
        // By pointer and length: the copying getter aborts on a string holding a zero byte.
        uint64_t length = 0;
        const char* value = plist_get_string_ptr(node, &length);
        return QVariant(utf8Text(QByteArrayView(value, static_cast<qsizetype>(length))));
    }
    case PLIST_DATA: {
        char* value = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &value, &length);
        const MallocPtr owner(value);
        return QVariant(QByteArray(value, static_cast<qsizetype>(length)));
    }
    case PLIST_DATE:
        return dateValue(node);
    case PLIST_ARRAY:
        return arrayToVariant(node, depth);
    case PLIST_DICT:
        return dictToVariant(node, depth);
    default:
        return std::nullopt; // keyed-archive identities and bare keys are no values of ours
    }
}

// XML 1.0 has no way to carry U+0000, the other C0 controls but tab, line feed and carriage
// return, U+FFFE, U+FFFF or a lone surrogate, not even as a character reference.
bool xmlCarries(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        const bool allowed = c == u'\t' || c == u'\n' || c == u'\r' || (c >= 0x20 && c < 0xD800) ||
                             (c >= 0xE000 && c <= 0xFFFD);
        if (!allowed)
            return false;
    }
    return true;
}

// libplist makes every new integer a signed one; an integer read from text keeps its sign.
PlistPtr unsignedToPlist(quint64 value)
{
    if (value <= quint64(std::numeric_limits<qint64>::max()))
        return PlistPtr(plist_new_uint(value));
    const QByteArray xml = "<plist><integer>" + QByteArray::number(value) + "</integer></plist>";
    plist_t node = nullptr;
    plist_from_xml(xml.constData(), static_cast<uint32_t>(xml.size()), &node);
    return PlistPtr(node);
}

PlistPtr toPlist(const QVariant& value);

PlistPtr listToPlist(const QVariantList& list)
{
    PlistPtr array(plist_new_array());
    for (const QVariant& item : list) {
        PlistPtr node = toPlist(item);
        if (!node)
            return nullptr;
        plist_array_append_item(array.get(), node.release());
    }
    return array;
}

template <typename Map>
PlistPtr mapToPlist(const Map& map)
{
    // A hash has no order of its own; sorted keys keep the written bytes stable.
    QStringList keys = map.keys();
    keys.sort();
    PlistPtr dict(plist_new_dict());
    for (const QString& key : keys) {
        PlistPtr node = toPlist(map.value(key));
        if (!node)
            return nullptr;
        if (!xmlCarries(key))
            return nullptr;
        plist_dict_set_item(dict.get(), key.toUtf8().constData(), node.release());
    }
    return dict;
}

PlistPtr dateToPlist(const QDateTime& date)
{
    if (!date.isValid())
        return nullptr;
    const qint64 msecs = referenceDate().msecsTo(date);
    const qint64 seconds = msecs >= 0 ? msecs / 1000 : -((-msecs + 999) / 1000);
    if (seconds >= std::numeric_limits<int32_t>::min() &&
        seconds <= std::numeric_limits<int32_t>::max())
        return PlistPtr(plist_new_date(static_cast<int32_t>(seconds), 0));
    // libplist makes new dates from 32-bit seconds only, but keeps a date read from text whole.
    // It writes years below 1000 unpadded, which XML readers refuse.
    const QDateTime whole = referenceDate().addSecs(seconds);
    if (whole.date().year() < 1000 || whole.date().year() > 9999)
        return nullptr;
    const QByteArray xml = "<plist><date>" +
                           whole.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")).toLatin1() +
                           "</date></plist>";
    plist_t node = nullptr;
    plist_from_xml(xml.constData(), static_cast<uint32_t>(xml.size()), &node);
    return PlistPtr(node);
}

PlistPtr toPlist(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return PlistPtr(plist_new_bool(value.toBool()));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return PlistPtr(plist_new_uint(static_cast<uint64_t>(value.toLongLong())));
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return unsignedToPlist(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return PlistPtr(plist_new_real(value.toDouble()));
    case QMetaType::QString: {
        const QString text = value.toString();
        if (!xmlCarries(text))
            return nullptr;
        return PlistPtr(plist_new_string(text.toUtf8().constData()));
    }
    case QMetaType::QByteArray: {
        const QByteArray data = value.toByteArray();
        return PlistPtr(plist_new_data(data.constData(), static_cast<uint64_t>(data.size())));
    }
    case QMetaType::QDateTime:
        return dateToPlist(value.toDateTime());
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return listToPlist(value.toList());
    case QMetaType::QVariantMap:
        return mapToPlist(value.toMap());
    case QMetaType::QVariantHash:
        return mapToPlist(value.toHash());
    default:
        return nullptr;
    }
}

} // namespace

std::optional<QVariant> parse(const QByteArray& data)
{
    if (data.isEmpty() || data.size() > kMaxFileSize)
        return std::nullopt;
    if (data.startsWith("bplist00"))
        return parseBinary(data, {kMaxNesting, kMaxValues});
    if (!xmlPassesChecks(data, kMaxNesting))
        return std::nullopt;
    plist_t root = nullptr;
    plist_from_xml(data.constData(), static_cast<uint32_t>(data.size()), &root);
    const PlistPtr owner(root);
    return toVariant(root, 0);
}

std::optional<QVariant> read(const QString& path, ReadError* error)
{
    auto fail = [error](ReadError reason) {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    const QFileInfo info(path);
    if (!info.exists())
        return fail(ReadError::Missing);
    if (!info.isFile() || info.size() > kMaxFileSize)
        return fail(ReadError::Unreadable);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(ReadError::Unreadable);
    std::optional<QVariant> value = parse(file.read(kMaxFileSize + 1));
    if (!value)
        return fail(ReadError::NotAPropertyList);
    if (error)
        *error = ReadError::None;
    return value;
}

std::optional<QByteArray> toXml(const QVariant& value)
{
    const PlistPtr root = toPlist(value);
    if (!root)
        return std::nullopt;
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root.get(), &xml, &length);
    if (!xml)
        return std::nullopt;
    QByteArray result(xml, static_cast<qsizetype>(length));
    plist_to_xml_free(xml);
    // XML readers turn a raw carriage return into a line feed; libplist writes texts raw and uses
    // none of its own, so every one is a text's and goes out as a reference.
    result.replace('\r', "&#13;");
    return result;
}

bool write(const QString& path, const QVariant& value)
{
    const std::optional<QByteArray> xml = toXml(value);
    if (!xml)
        return false;
    QString problem;
    if (writeFileAtomically(path, *xml, &problem))
        return true;
    qWarning("%s [%i]: %s", "PropertyList.cpp", __LINE__, qPrintable(problem));
    return false;
}

bool isInteger(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

} // namespace cv::PropertyList
