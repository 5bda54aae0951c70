#include "foundation/BinaryPropertyList.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

namespace cv::PropertyList
{

namespace
{

constexpr qsizetype kHeader = 8;
constexpr qsizetype kTrailer = 32;

// Object kinds: the high nibble of an object's marker byte.
enum Kind : int {
    kSimple = 0x0, // null, false, true, fill
    kInteger = 0x1,
    kReal = 0x2,
    kDate = 0x3,
    kData = 0x4,
    kAscii = 0x5,
    kUtf16 = 0x6,
    kArray = 0xA,
    kSet = 0xC,
    kDict = 0xD,
};

constexpr int kFalse = 0x08;
constexpr int kTrue = 0x09;

// Dates further than this from 2001 are no dates anybody stored; it keeps milliseconds in range.
constexpr double kMaxDateSeconds = 1e13;

bool isContainer(int kind)
{
    return kind == kArray || kind == kSet || kind == kDict;
}

const QDateTime& referenceDate()
{
    static const QDateTime epoch(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return epoch;
}

class BinaryReader
{
public:
    BinaryReader(QByteArrayView data, const BinaryLimits& limits)
        : m_data(data)
        , m_limits(limits)
    {
        // Measured sizes are kept in 32 bits.
        m_limits.values = std::min<quint64>(m_limits.values, std::numeric_limits<quint32>::max());
    }

    std::optional<QVariant> read()
    {
        if (!readTrailer() || !measure(m_top, 0))
            return std::nullopt;
        return value(m_top);
    }

private:
    struct Object {
        int kind = 0;
        quint64 count = 0; // the low nibble, or the integer after it when that is 0xF
        qsizetype body = 0;
    };

    // What measuring found out about one object, so that a shared one is measured once.
    struct Measure {
        qint16 height = kUnvisited; // levels of containers from here down; leaves are 0
        quint32 values = 0;         // values it expands to, itself included
        quint64 bytes = 0;          // bytes of texts and data it expands to
    };
    static constexpr qint16 kUnvisited = -1;
    static constexpr qint16 kOnPath = -2;

    bool readTrailer()
    {
        if (m_data.size() < kHeader + kTrailer)
            return false;
        const qsizetype trailer = m_data.size() - kTrailer;
        m_offsetSize = static_cast<unsigned char>(m_data[trailer + 6]);
        m_refSize = static_cast<unsigned char>(m_data[trailer + 7]);
        const quint64 count = number(trailer + 8, 8);
        const quint64 top = number(trailer + 16, 8);
        const quint64 table = number(trailer + 24, 8);
        // Every object of a sound file is reached at least once, so more objects than values
        // cannot be one; refusing them early bounds the memory measuring needs.
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8 || count == 0 ||
            count > m_limits.values || top >= count || table < quint64(kHeader) ||
            table > quint64(trailer) || count > (quint64(trailer) - table) / quint64(m_offsetSize))
            return false;
        m_count = static_cast<qsizetype>(count);
        m_top = static_cast<qsizetype>(top);
        m_table = static_cast<qsizetype>(table);
        m_measures.assign(static_cast<size_t>(m_count), Measure{});
        m_decoded.assign(static_cast<size_t>(m_count), std::nullopt);
        return true;
    }

    // A big-endian unsigned number; callers keep `at + width` within the data.
    quint64 number(qsizetype at, qsizetype width) const
    {
        quint64 result = 0;
        for (qsizetype i = 0; i < width; ++i)
            result = (result << 8) | static_cast<unsigned char>(m_data[at + i]);
        return result;
    }

    // Whether `size` bytes from `at` lie within the objects, before the offset table.
    bool fits(qsizetype at, quint64 size) const
    {
        return at <= m_table && size <= quint64(m_table - at);
    }

    std::optional<Object> object(qsizetype index) const
    {
        const quint64 offset = number(m_table + index * m_offsetSize, m_offsetSize);
        if (offset < quint64(kHeader) || offset >= quint64(m_table))
            return std::nullopt;
        qsizetype at = static_cast<qsizetype>(offset);
        const auto marker = static_cast<unsigned char>(m_data[at++]);
        Object result{marker >> 4, quint64(marker & 0x0F), at};
        const bool counted = result.kind == kData || result.kind == kAscii ||
                             result.kind == kUtf16 || isContainer(result.kind);
        if (counted && result.count == 0x0F) {
            if (!fits(at, 1))
                return std::nullopt;
            const auto sizeMarker = static_cast<unsigned char>(m_data[at++]);
            const qsizetype width = qsizetype(1) << (sizeMarker & 0x0F);
            if ((sizeMarker >> 4) != kInteger || width > 8 || !fits(at, quint64(width)))
                return std::nullopt;
            result.count = number(at, width);
            result.body = at + width;
        }
        return result;
    }

    // The references a container holds (keys first for a dictionary); 0 when they overrun.
    quint64 referenceCount(const Object& item) const
    {
        const quint64 refs = item.kind == kDict ? item.count * 2 : item.count;
        if (item.count > quint64(m_table) ||
            refs > quint64(m_table - item.body) / quint64(m_refSize))
            return std::numeric_limits<quint64>::max();
        return refs;
    }

    qsizetype reference(const Object& item, quint64 i) const
    {
        return static_cast<qsizetype>(number(item.body + qsizetype(i) * m_refSize, m_refSize));
    }

    // Checks nesting, cycles and the expanded size from `index` down, entered at `level`.
    bool measure(qsizetype index, int level)
    {
        if (level > m_limits.nesting)
            return false;
        Measure& known = m_measures[static_cast<size_t>(index)];
        if (known.height == kOnPath)
            return false; // a container that holds itself
        if (known.height >= 0)
            return level + known.height <= m_limits.nesting;

        const std::optional<Object> item = object(index);
        if (!item)
            return false;
        if (!isContainer(item->kind)) {
            // A text becomes two bytes a character however it is stored.
            const bool text = item->kind == kAscii || item->kind == kUtf16;
            const bool data = text || item->kind == kData;
            const quint64 bytes = data ? std::min(item->count, quint64(m_data.size())) : 0;
            known = {0, 1, text ? bytes * 2 : bytes};
            return known.bytes <= m_limits.bytes;
        }
        const quint64 refs = referenceCount(*item);
        if (refs == std::numeric_limits<quint64>::max())
            return false;

        known.height = kOnPath;
        int deepest = 0;
        quint64 values = 1;
        quint64 bytes = 0;
        for (quint64 i = 0; i < refs; ++i) {
            const qsizetype child = reference(*item, i);
            if (child >= m_count || !measure(child, level + 1))
                return false;
            const Measure& measured = m_measures[static_cast<size_t>(child)];
            deepest = std::max(deepest, int(measured.height));
            values += measured.values;
            bytes += measured.bytes; // each below the cap, so the sum cannot overflow
            if (values > m_limits.values || bytes > m_limits.bytes)
                return false;
        }
        known = {static_cast<qint16>(deepest + 1), static_cast<quint32>(values), bytes};
        return true;
    }

    // The value of an object; one that several containers share is decoded once and shared
    // (Qt's values share their data when copied).
    std::optional<QVariant> value(qsizetype index)
    {
        std::optional<QVariant>& decoded = m_decoded[static_cast<size_t>(index)];
        if (!decoded)
            decoded = decode(index);
        return decoded;
    }

    std::optional<QVariant> decode(qsizetype index)
    {
        const std::optional<Object> item = object(index);
        if (!item)
            return std::nullopt;
        switch (item->kind) {
        case kSimple:
            if (item->count == (kFalse & 0x0F) || item->count == (kTrue & 0x0F))
                return QVariant(item->count == (kTrue & 0x0F));
            return std::nullopt; // null and fill carry no value of ours
        case kInteger:
            return integer(*item);
        case kReal:
            return real(*item);
        case kDate:
            return date(*item);
        case kData:
            if (!fits(item->body, item->count))
                return std::nullopt;
            return QVariant(m_data.sliced(item->body, qsizetype(item->count)).toByteArray());
        case kAscii:
        case kUtf16: {
            std::optional<QString> text = string(*item);
            return text ? std::optional<QVariant>(std::move(*text)) : std::nullopt;
        }
        case kArray:
        case kSet:
            return array(*item);
        case kDict:
            return dict(*item);
        default:
            return std::nullopt; // keyed-archive identities and reserved kinds
        }
    }

    std::optional<QVariant> integer(const Object& item) const
    {
        const qsizetype width = qsizetype(1) << item.count;
        if (width > 16 || !fits(item.body, quint64(width)))
            return std::nullopt;
        if (width < 8)
            return QVariant(qint64(number(item.body, width)));
        if (width == 8)
            return QVariant(static_cast<qint64>(number(item.body, 8)));
        // Sixteen bytes: a 128-bit two's complement number, which we read within 64 bits.
        const quint64 high = number(item.body, 8);
        const quint64 low = number(item.body + 8, 8);
        const bool lowIsNegative = low > quint64(std::numeric_limits<qint64>::max());
        if (high == 0)
            return lowIsNegative ? QVariant(low) : QVariant(qint64(low));
        if (high == std::numeric_limits<quint64>::max() && lowIsNegative)
            return QVariant(static_cast<qint64>(low));
        return std::nullopt;
    }

    std::optional<double> floatingPoint(const Object& item) const
    {
        if (item.count == 2 && fits(item.body, 4))
            return double(std::bit_cast<float>(quint32(number(item.body, 4))));
        if (item.count == 3 && fits(item.body, 8))
            return std::bit_cast<double>(number(item.body, 8));
        return std::nullopt;
    }

    std::optional<QVariant> real(const Object& item) const
    {
        const std::optional<double> number = floatingPoint(item);
        return number ? std::optional<QVariant>(*number) : std::nullopt;
    }

    std::optional<QVariant> date(const Object& item) const
    {
        if (item.count != 3)
            return std::nullopt;
        const std::optional<double> seconds = floatingPoint(item);
        if (!seconds || !std::isfinite(*seconds) || std::abs(*seconds) > kMaxDateSeconds)
            return std::nullopt;
        const QDateTime date = referenceDate().addMSecs(std::llround(*seconds * 1000));
        if (!date.isValid())
            return std::nullopt;
        return QVariant(date);
    }

    std::optional<QString> string(const Object& item) const
    {
        if (item.kind == kAscii) {
            // Bytes past ASCII break the format; read each as one character, never as a
            // replacement character.
            if (!fits(item.body, item.count))
                return std::nullopt;
            return QString::fromLatin1(m_data.sliced(item.body, qsizetype(item.count)));
        }
        if (item.count > quint64(m_table) || !fits(item.body, item.count * 2))
            return std::nullopt;
        QString text(qsizetype(item.count), Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i)
            text[i] = QChar(char16_t(number(item.body + 2 * i, 2)));
        return text;
    }

    std::optional<QVariant> array(const Object& item)
    {
        const quint64 refs = referenceCount(item);
        QVariantList list;
        list.reserve(qsizetype(refs));
        for (quint64 i = 0; i < refs; ++i) {
            std::optional<QVariant> element = value(reference(item, i));
            if (!element)
                return std::nullopt;
            list.append(std::move(*element));
        }
        return QVariant(std::move(list));
    }

    std::optional<QVariant> dict(const Object& item)
    {
        QVariantMap map;
        for (quint64 i = 0; i < item.count; ++i) {
            const std::optional<Object> key = object(reference(item, i));
            if (!key || (key->kind != kAscii && key->kind != kUtf16))
                return std::nullopt;
            std::optional<QString> name = string(*key);
            // Keys name preferences and fields: one holding a zero character is none of ours,
            // and the writer could not write it back.
            if (!name || name->contains(QChar(0)))
                return std::nullopt;
            std::optional<QVariant> element = value(reference(item, item.count + i));
            if (!element)
                return std::nullopt;
            map.insert(*name, std::move(*element));
        }
        return QVariant(std::move(map));
    }

    QByteArrayView m_data;
    BinaryLimits m_limits;
    qsizetype m_offsetSize = 0;
    qsizetype m_refSize = 0;
    qsizetype m_count = 0;
    qsizetype m_top = 0;
    qsizetype m_table = 0;
    std::vector<Measure> m_measures;
    std::vector<std::optional<QVariant>> m_decoded;
};

} // namespace

std::optional<QVariant> parseBinary(QByteArrayView data, const BinaryLimits& limits)
{
    return BinaryReader(data, limits).read();
}

} // namespace cv::PropertyList
