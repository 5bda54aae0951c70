// Prints the property list figures, one per line as "name: value unit": writing and reading an
// XML file and reading a binary file, each just under the 64 MB the reader accepts, and reading a
// binary array of 320,000 integers. Our writer writes XML only; the binary files come from a
// minimal writer here (libplist's takes minutes for files this size).

#include "foundation/PropertyList.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTimeZone>

#include <sys/resource.h>

#include <bit>
#include <cstdio>
#include <vector>

namespace pl = cv::PropertyList;

namespace
{

// Times the property list reader and writer on generated lists kept in a temporary folder. Each
// benchmark of records first encodes a small sample, scales the item count from its size to land
// near the target, then builds the full list, puts it on disk and reads it back. BinaryWriter
// turns a list into a binary file by numbering objects as it appends them, children before their
// container. A failed write or a read with the wrong item count ends the process, so a printed
// read time belongs to a file that came back with its full length.
constexpr qint64 kTargetBytes = 62 * 1024 * 1024; // the reader refuses files past 64 MiB
constexpr int kSampleRecords = 1000;
constexpr int kIntegers = 320'000;

void print(const char* name, double value, const char* unit)
{
    std::printf("%s: %.3f %s\n", name, value, unit);
    std::fflush(stdout);
}

void printCount(const char* name, qsizetype value, const char* unit)
{
    std::printf("%s: %lld %s\n", name, static_cast<long long>(value), unit);
    std::fflush(stdout);
}

double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

double megabytes(qint64 bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

// Linux reports ru_maxrss in KiB, so one division by 1024 gives MiB. The value is the highest the
// process ever reached, not its current use.
double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// One collection item as a dictionary of every value type, texts unique per item.
QVariantMap record(int i)
{
    // A fixed UTC start, not the current time, gives the same dates on every run; adding i seconds
    // keeps them distinct.
    static const QDateTime added(QDate(2015, 3, 1), QTime(12, 0), QTimeZone::utc());
    return {
        {QStringLiteral("Title"), QStringLiteral("Item number %1 of the long run").arg(i)},
        {QStringLiteral("Notes"),
         QStringLiteral("Signed copy %1; spine slightly worn, corners sharp, bought at the "
                        "convention along with the variant covers of the same arc.")
             .arg(i)},
        {QStringLiteral("Issue"), qint64(i)},
        {QStringLiteral("Price"), 1.5 + i % 7},
        {QStringLiteral("Owned"), i % 3 != 0},
        {QStringLiteral("Added"), added.addSecs(i)},
        {QStringLiteral("Cover"), QByteArray::number(i).repeated(4)},
    };
}

// Builds the items numbered first to first + count - 1; the number decides the length of the texts
// and of the Cover bytes.
QVariantList records(int count, int first = 0)
{
    QVariantList list;
    list.reserve(count);
    for (int i = first; i < first + count; ++i)
        list.append(record(i));
    return list;
}

// Items whose numbers are as long as those of the full file, so that the estimate holds.
QVariantList sampleRecords()
{
    return records(kSampleRecords, 100'000);
}

// Four-byte offsets and references; keys written once and shared, as other writers do, every
// other value written where it is used.
class BinaryWriter
{
public:
    // Lays out the header, the objects, the offset table and a 32-byte trailer. Clearing the three
    // members first lets one writer be used for several files.
    QByteArray file(const QVariantList& list)
    {
        // The header is part of the body, so the body's size at any moment is already an offset
        // from the start of the file.
        m_body = "bplist00";
        m_offsets.clear();
        m_keys.clear();
        const quint32 top = add(list);
        // The table starts where the objects end, so this is taken only after add has written the
        // last of them.
        const quint64 table = quint64(m_body.size());
        QByteArray out = m_body;
        for (const quint32 offset : m_offsets)
            appendNumber(out, offset, 4);
        // Six zero bytes, then the width of an offset and of a reference, both 4 to match the
        // widths written by this class. Three 8-byte numbers follow: object count, top object and
        // table position.
        out += QByteArray(6, '\0') + char(4) + char(4);
        appendNumber(out, m_offsets.size(), 8);
        appendNumber(out, top, 8);
        appendNumber(out, table, 8);
        return out;
    }

private:
    // Writes the highest byte first, as the format requires: 258 in width 2 takes shifts 8 and 0
    // and gives 0x01 0x02.
    static void appendNumber(QByteArray& out, quint64 value, int width)
    {
        for (int shift = 8 * (width - 1); shift >= 0; shift -= 8)
            out.append(char((value >> shift) & 0xFF));
    }

    // Kind goes in the high four bits and count in the low four. A low half of 15 means the count
    // follows as an integer object, so 15 itself needs the long form: a text of 3 units starts
    // with 0x63, one of 20 with 0x6F, 0x13 and eight bytes holding 20.
    void appendMarker(int kind, quint64 count)
    {
        if (count < 15) {
            m_body.append(char((kind << 4) | int(count)));
            return;
        }
        m_body.append(char((kind << 4) | 0x0F));
        m_body.append(char(0x13));
        appendNumber(m_body, count, 8);
    }

    // Numbers the next object; its bytes follow at the body's end.
    quint32 begin()
    {
        m_offsets.push_back(quint32(m_body.size()));
        return quint32(m_offsets.size() - 1);
    }

    // The count is in UTF-16 units, matching the two bytes written for each, so a character
    // outside the basic plane counts as two.
    quint32 addText(const QString& text)
    {
        const quint32 index = begin();
        appendMarker(0x6, quint64(text.size()));
        for (const QChar c : text)
            appendNumber(m_body, c.unicode(), 2);
        return index;
    }

    quint32 addKey(const QString& key)
    {
        // A key's text is written on its first use and its number reused afterwards, so the seven
        // keys of a record make seven objects however many records there are.
        auto found = m_keys.constFind(key);
        if (found == m_keys.constEnd())
            found = m_keys.insert(key, addText(key));
        return found.value();
    }

    // The marker's low half is the power of two of the payload's size: 3 in 0x13, 0x23 and 0x33
    // stands for the eight bytes appended here.
    quint32 addScalar(char marker, quint64 bits)
    {
        const quint32 index = begin();
        m_body.append(marker);
        appendNumber(m_body, bits, 8);
        return index;
    }

    // Writes a value and returns its object number. Containers recurse into their children first,
    // because their own bytes consist of the children's numbers; the top list therefore gets the
    // last number.
    quint32 add(const QVariant& value)
    {
        // Binary property lists store dates as seconds from this moment, in a double.
        static const QDateTime epoch(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
        switch (value.typeId()) {
        case QMetaType::QVariantList: {
            std::vector<quint32> refs;
            for (const QVariant& item : value.toList())
                refs.push_back(add(item));
            return addContainer(0xA, {}, refs);
        }
        case QMetaType::QVariantMap: {
            const QVariantMap map = value.toMap();
            std::vector<quint32> keys;
            std::vector<quint32> refs;
            for (auto it = map.begin(); it != map.end(); ++it) {
                keys.push_back(addKey(it.key()));
                refs.push_back(add(it.value()));
            }
            return addContainer(0xD, keys, refs);
        }
        case QMetaType::QString:
            return addText(value.toString());
        case QMetaType::LongLong:
            return addScalar(char(0x13), quint64(value.toLongLong()));
        case QMetaType::Double:
            return addScalar(char(0x23), std::bit_cast<quint64>(value.toDouble()));
        case QMetaType::QDateTime: {
            const double seconds = double(epoch.msecsTo(value.toDateTime())) / 1000.0;
            return addScalar(char(0x33), std::bit_cast<quint64>(seconds));
        }
        case QMetaType::Bool: {
            const quint32 index = begin();
            m_body.append(char(value.toBool() ? 0x09 : 0x08));
            return index;
        }
        // Meant for byte arrays, but other types land here too: a plain int would be stored as the
        // bytes of its digits. Integers must be passed as qint64 to be written as numbers.
        default: {
            const QByteArray data = value.toByteArray();
            const quint32 index = begin();
            appendMarker(0x4, quint64(data.size()));
            m_body += data;
            return index;
        }
        }
    }

    // The count comes from refs alone, so a dictionary needs keys and refs of equal length and in
    // the same order: all keys are written first, then all values. Arrays pass no keys.
    quint32 addContainer(int kind, const std::vector<quint32>& keys,
                         const std::vector<quint32>& refs)
    {
        // Numbered only now, with the children complete; starting earlier would put their bytes
        // inside this object.
        const quint32 index = begin();
        appendMarker(kind, quint64(refs.size()));
        for (const quint32 ref : keys)
            appendNumber(m_body, ref, 4);
        for (const quint32 ref : refs)
            appendNumber(m_body, ref, 4);
        return index;
    }

    QByteArray m_body;
    std::vector<quint32> m_offsets;
    QHash<QString, quint32> m_keys;
};

QByteArray binaryIntegers(int count)
{
    QVariantList list;
    list.reserve(count);
    // The widening matters twice: the last product, 319,999 * 7919 = 2,534,072,081, exceeds a
    // 32-bit int, and add writes only 64-bit integers as numbers.
    for (int i = 0; i < count; ++i)
        list.append(qint64(i) * 7919);
    return BinaryWriter().file(list);
}

void save(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as a failure too. The file is closed when it goes out of scope, before
    // the caller reads the path.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Reads `path` and checks it holds `count` items; prints the time under `name`.
void timeRead(const char* name, const QString& path, qsizetype count)
{
    QElapsedTimer timer;
    timer.start();
    const std::optional<QVariant> value = pl::read(path);
    const double elapsed = seconds(timer);
    // Checked after the clock has been read, so the conversion is not timed. A value that is no
    // list converts to an empty one and fails the count.
    if (!value || value->toList().size() != count)
        qFatal("%s: the file did not read back", name);
    print(name, elapsed, "s");
}

void benchXml(const QString& path)
{
    const qint64 sampleBytes = pl::toXml(sampleRecords())->size();
    // The product is about 65 billion and needs the 64-bit constant. A sample of 650,117 bytes,
    // for example, would give 100,000 items; the gap between target and limit absorbs the error of
    // the estimate.
    const int count = int(kTargetBytes * kSampleRecords / sampleBytes);
    // Built before the timer starts, so that xml_write covers only encoding and saving.
    const QVariantList list = records(count);

    QElapsedTimer timer;
    timer.start();
    if (!pl::write(path, list))
        qFatal("writing the XML file failed");
    print("xml_write", seconds(timer), "s");
    print("xml_file_size", megabytes(QFile(path).size()), "MB");
    printCount("xml_items", count, "items");
    timeRead("xml_read", path, count);
}

void benchBinary(const QString& path)
{
    const qint64 sampleBytes = BinaryWriter().file(sampleRecords()).size();
    const int count = int(kTargetBytes * kSampleRecords / sampleBytes);
    save(path, BinaryWriter().file(records(count)));
    print("binary_file_size", megabytes(QFile(path).size()), "MB");
    printCount("binary_items", count, "items");
    timeRead("binary_read", path, count);
}

void benchIntegers(const QString& path)
{
    save(path, binaryIntegers(kIntegers));
    print("binary_320k_integers_file_size", megabytes(QFile(path).size()), "MB");
    timeRead("binary_320k_integers_read", path, kIntegers);
}

} // namespace

int main()
{
    QTemporaryDir dir;
    if (!dir.isValid())
        qFatal("no temporary folder");
    benchIntegers(dir.filePath(QStringLiteral("integers.plist")));
    benchXml(dir.filePath(QStringLiteral("records.plist")));
    benchBinary(dir.filePath(QStringLiteral("records-binary.plist")));
    // Printed last so that the peak covers all three benchmarks, including the lists and files
    // built in memory for them.
    print("peak_memory", peakMegabytes(), "MB");
    return 0;
}
