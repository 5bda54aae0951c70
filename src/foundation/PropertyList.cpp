#include "foundation/PropertyList.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimeZone>

#include <plist/plist.h>

#include <limits>
#include <memory>

namespace cv::PropertyList
{

namespace
{

// Preferences and field names are a few kilobytes; anything near this is not ours.
constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;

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

std::optional<QVariant> toVariant(plist_t node);

std::optional<QVariant> arrayToVariant(plist_t node)
{
    QVariantList list;
    const uint32_t count = plist_array_get_size(node);
    list.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        std::optional<QVariant> item = toVariant(plist_array_get_item(node, i));
        if (!item)
            return std::nullopt;
        list.append(std::move(*item));
    }
    return list;
}

std::optional<QVariant> dictToVariant(plist_t node)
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
        std::optional<QVariant> item = toVariant(value);
        if (!item)
            break;
        map.insert(name, std::move(*item));
    }
    free(iter);
    return result;
}

std::optional<QVariant> toVariant(plist_t node)
{
    if (!node)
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
        char* value = nullptr;
        plist_get_string_val(node, &value);
        return QVariant(takeString(value));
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
        return arrayToVariant(node);
    case PLIST_DICT:
        return dictToVariant(node);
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

} // namespace

std::optional<QVariant> parse(const QByteArray& data)
{
    if (data.isEmpty() || data.size() > kMaxFileSize)
        return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(data.constData(), static_cast<uint32_t>(data.size()), &root);
    const PlistPtr owner(root);
    return toVariant(root);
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
