#include "foundation/PropertyList.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimeZone>

#include <plist/plist.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <memory>
#include <vector>

namespace cv::PropertyList
{

namespace
{

// Preferences and field names are a few kilobytes; anything near this is not ours.
constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;

// libplist and the conversion below recurse once per level of arrays and dictionaries, so a few
// megabytes of nesting would exhaust the stack. Our files nest a handful of levels.
constexpr int kMaxNesting = 512;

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

// Strings handed out by libplist are the caller's to free.
QString takeString(char* text)
{
    QString result = QString::fromUtf8(text);
    free(text);
    return result;
}

std::optional<QVariant> toVariant(plist_t node, int depth);

std::optional<QVariant> arrayToVariant(plist_t node, int depth)
{
    QVariantList list;
    const uint32_t count = plist_array_get_size(node);
    list.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        std::optional<QVariant> item = toVariant(plist_array_get_item(node, i), depth + 1);
        if (!item)
            return std::nullopt;
        list.append(std::move(*item));
    }
    return list;
}

std::optional<QVariant> dictToVariant(plist_t node, int depth)
{
    QVariantMap map;
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(node, &iter);
    std::optional<QVariant> result;
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(node, iter, &key, &value);
        if (!value) {
            free(key);
            result = map;
            break;
        }
        const QString name = takeString(key);
        std::optional<QVariant> item = toVariant(value, depth + 1);
        if (!item)
            break;
        map.insert(name, std::move(*item));
    }
    free(iter);
    return result;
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
    case PLIST_UINT: {
        // Integers are stored as 64 bits; negative numbers come back through the cast.
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return QVariant(static_cast<qint64>(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return QVariant(value);
    }
    case PLIST_STRING: {
        // By pointer and length: the copying getter aborts on a string holding a zero byte.
        uint64_t length = 0;
        const char* value = plist_get_string_ptr(node, &length);
        return QVariant(QString::fromUtf8(value, static_cast<qsizetype>(length)));
    }
    case PLIST_DATA: {
        char* value = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &value, &length);
        QByteArray data(value, static_cast<qsizetype>(length));
        free(value);
        return QVariant(data);
    }
    case PLIST_DATE: {
        int32_t seconds = 0;
        int32_t micros = 0;
        plist_get_date_val(node, &seconds, &micros);
        return QVariant(referenceDate().addSecs(seconds).addMSecs(micros / 1000));
    }
    case PLIST_ARRAY:
        return arrayToVariant(node, depth);
    case PLIST_DICT:
        return dictToVariant(node, depth);
    default:
        return std::nullopt; // keyed-archive identities and bare keys are no values of ours
    }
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
    // The format's seconds are 32 bits wide; a wider date would silently wrap to another one.
    if (seconds < std::numeric_limits<int32_t>::min() ||
        seconds > std::numeric_limits<int32_t>::max())
        return nullptr;
    return PlistPtr(plist_new_date(static_cast<int32_t>(seconds), 0));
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
        if (value.toULongLong() > uint64_t(std::numeric_limits<qint64>::max()))
            return nullptr; // would read back as a negative number
        return PlistPtr(plist_new_uint(value.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return PlistPtr(plist_new_real(value.toDouble()));
    case QMetaType::QString:
        return PlistPtr(plist_new_string(value.toString().toUtf8().constData()));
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

bool isXmlNameCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' ||
           c == ':';
}

// Counts the open <array> and <dict> elements in one linear pass. Markup inside comments counts
// too, which can only refuse a file, never let a deep one through.
bool xmlNestingWithin(const QByteArray& data, int limit)
{
    int depth = 0;
    qsizetype tagEnd = -1; // the first ">" at or after the current "<"
    for (qsizetype open = data.indexOf('<'); open >= 0; open = data.indexOf('<', open + 1)) {
        qsizetype name = open + 1;
        const bool closing = name < data.size() && data[name] == '/';
        if (closing)
            ++name;
        const QByteArrayView rest = QByteArrayView(data).sliced(name);
        const qsizetype nameLength = rest.startsWith("array") ? 5 : rest.startsWith("dict") ? 4 : 0;
        if (nameLength == 0 || (rest.size() > nameLength && isXmlNameCharacter(rest[nameLength])))
            continue;
        if (closing) {
            depth = std::max(0, depth - 1);
            continue;
        }
        if (tagEnd < open) {
            tagEnd = data.indexOf('>', open);
            if (tagEnd < 0)
                tagEnd = data.size();
        }
        const bool selfClosing = tagEnd < data.size() && data[tagEnd - 1] == '/';
        if (!selfClosing && ++depth > limit)
            return false;
    }
    return true;
}

// Checks what libplist cannot survive in a binary property list before it parses one: nesting
// deeper than a limit (it recurses per level) and dictionary keys holding a zero character (it
// aborts on them). Reads only the trailer, the offset table, containers and keys; any malformed
// part of those refuses the file, as the parser would.
class BinaryPlistCheck
{
public:
    explicit BinaryPlistCheck(QByteArrayView data)
        : m_data(data)
    {
        constexpr qsizetype kHeader = 8;
        constexpr qsizetype kTrailer = 32;
        if (data.size() < kHeader + kTrailer)
            return;
        const qsizetype trailer = data.size() - kTrailer;
        m_offsetSize = static_cast<unsigned char>(data[trailer + 6]);
        m_refSize = static_cast<unsigned char>(data[trailer + 7]);
        const quint64 count = number(trailer + 8, 8);
        const quint64 top = number(trailer + 16, 8);
        const quint64 table = number(trailer + 24, 8);
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8 || count == 0 ||
            top >= count || table < quint64(kHeader) || table > quint64(trailer) ||
            count > (quint64(trailer) - table) / quint64(m_offsetSize))
            return;
        m_count = static_cast<qsizetype>(count);
        m_top = static_cast<qsizetype>(top);
        m_table = static_cast<qsizetype>(table);
        m_valid = true;
    }

    bool passes(int nestingLimit)
    {
        if (!m_valid)
            return false;
        m_height.assign(static_cast<size_t>(m_count), kUnvisited);
        return height(m_top, 0, nestingLimit, false) >= 0;
    }

private:
    // Beside heights (1 and up for containers): a leaf checked as a key is 0.
    static constexpr qint16 kUnvisited = -1;
    static constexpr qint16 kOnPath = -2;

    struct Object {
        int kind = 0;      // the marker's high nibble
        quint64 count = 0; // elements, entries or characters
        qsizetype body = 0;
    };

    quint64 number(qsizetype at, qsizetype width) const
    {
        quint64 value = 0;
        for (qsizetype i = 0; i < width; ++i)
            value = (value << 8) | static_cast<unsigned char>(m_data[at + i]);
        return value;
    }

    std::optional<Object> object(qsizetype index) const
    {
        const quint64 offset = number(m_table + index * m_offsetSize, m_offsetSize);
        if (offset < 8 || offset >= quint64(m_table))
            return std::nullopt;
        qsizetype at = static_cast<qsizetype>(offset);
        const auto marker = static_cast<unsigned char>(m_data[at++]);
        Object result{marker >> 4, quint64(marker & 0x0F), at};
        const bool counted = result.kind == 0x5 || result.kind == 0x6 || result.kind >= 0xA;
        if (counted && result.count == 0x0F) {
            const auto sizeMarker = static_cast<unsigned char>(m_data[at++]);
            const qsizetype width = qsizetype(1) << (sizeMarker & 0x0F);
            if ((sizeMarker >> 4) != 0x1 || width > 8 || at + width > m_table)
                return std::nullopt;
            result.count = number(at, width);
            result.body = at + width;
        }
        return result;
    }

    bool keyHasNoZero(const Object& key) const
    {
        if (key.kind != 0x5 && key.kind != 0x6)
            return true; // not a text: the parser refuses it by itself
        const qsizetype unit = key.kind == 0x6 ? 2 : 1;
        if (key.count > quint64(m_table - key.body) / quint64(unit))
            return false;
        for (qsizetype i = 0; i < qsizetype(key.count); ++i) {
            const qsizetype at = key.body + i * unit;
            if (m_data[at] == 0 && (unit == 1 || m_data[at + 1] == 0))
                return false;
        }
        return true;
    }

    // The levels of containers from `index` down; -1 when it fails the check.
    int height(qsizetype index, int level, int limit, bool isKey)
    {
        if (level > limit)
            return -1;
        qint16& known = m_height[static_cast<size_t>(index)];
        if (known == kOnPath)
            return -1;
        if (known > 0 || (known == 0 && isKey))
            return level + known > limit ? -1 : known;

        const std::optional<Object> item = object(index);
        if (!item)
            return -1;
        const bool container = item->kind >= 0xA && item->kind <= 0xD;
        if (!container) {
            if (!isKey)
                return 0;
            if (!keyHasNoZero(*item))
                return -1;
            known = 0;
            return 0;
        }
        const quint64 keys = item->kind == 0xD ? item->count : 0;
        const quint64 refs = item->count + keys;
        if (item->count > quint64(m_table) ||
            refs > quint64(m_table - item->body) / quint64(m_refSize))
            return -1;

        known = kOnPath;
        int deepest = 0;
        qsizetype at = item->body;
        for (quint64 i = 0; i < refs; ++i, at += m_refSize) {
            const quint64 child = number(at, m_refSize);
            if (child >= quint64(m_count))
                return -1;
            const int childHeight = height(qsizetype(child), level + 1, limit, i < keys);
            if (childHeight < 0)
                return -1;
            deepest = std::max(deepest, childHeight);
        }
        known = static_cast<qint16>(deepest + 1);
        return known;
    }

    QByteArrayView m_data;
    qsizetype m_offsetSize = 0;
    qsizetype m_refSize = 0;
    qsizetype m_count = 0;
    qsizetype m_top = 0;
    qsizetype m_table = 0;
    bool m_valid = false;
    std::vector<qint16> m_height;
};

} // namespace

std::optional<QVariant> parse(const QByteArray& data)
{
    if (data.isEmpty() || data.size() > kMaxFileSize)
        return std::nullopt;
    const bool parsable = data.startsWith("bplist00") ? BinaryPlistCheck(data).passes(kMaxNesting)
                                                      : xmlNestingWithin(data, kMaxNesting);
    if (!parsable)
        return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(data.constData(), static_cast<uint32_t>(data.size()), &root);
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
    return result;
}

bool write(const QString& path, const QVariant& value)
{
    const std::optional<QByteArray> xml = toXml(value);
    if (!xml)
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(*xml) != xml->size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace cv::PropertyList
