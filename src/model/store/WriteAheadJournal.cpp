#include "model/store/WriteAheadJournal.h"

#include <QFile>

#include <array>

namespace cv::model
{

namespace
{

constexpr int kHeaderSize = 32;
constexpr int kFrameHeaderSize = 24;
constexpr quint32 kMagic = 0x377f0682; // the lowest bit says the checksums read big-endian
constexpr quint32 kVersion = 3007000;
constexpr int kApplicationIdOffset = 68;

quint32 bigEndian(const char* bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | quint32(b[3]);
}

quint32 littleEndian(const char* bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return quint32(b[3]) << 24 | quint32(b[2]) << 16 | quint32(b[1]) << 8 | quint32(b[0]);
}

// SQLite's running checksum over 8-byte steps, carried from one piece of the journal to the next.
class Checksum
{
public:
    explicit Checksum(bool bigEndianWords)
        : m_bigEndian(bigEndianWords)
    {
    }

    void add(const char* bytes, qint64 size)
    {
        for (qint64 i = 0; i + 8 <= size; i += 8) {
            m_sums[0] += word(bytes + i) + m_sums[1];
            m_sums[1] += word(bytes + i + 4) + m_sums[0];
        }
    }

    bool matches(const char* stored) const
    {
        return bigEndian(stored) == m_sums[0] && bigEndian(stored + 4) == m_sums[1];
    }

private:
    quint32 word(const char* bytes) const
    {
        return m_bigEndian ? bigEndian(bytes) : littleEndian(bytes);
    }

    bool m_bigEndian;
    std::array<quint32, 2> m_sums{0, 0};
};

bool isPageSize(quint32 size)
{
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

} // namespace

std::optional<WriteAheadJournal::Replay> WriteAheadJournal::read(const QString& path)
{
    // SQLite keeps no lock on a journal (only on the store and its index), so reading it with a
    // descriptor of our own takes none of the process's locks away.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    Replay replay;
    const QByteArray header = file.read(kHeaderSize);
    if (header.size() < kHeaderSize)
        return replay;
    const quint32 magic = bigEndian(header.constData());
    const quint32 pageSize = bigEndian(header.constData() + 8);
    if ((magic & ~1u) != kMagic || bigEndian(header.constData() + 4) != kVersion ||
        !isPageSize(pageSize))
        return replay;
    Checksum checksum((magic & 1) != 0);
    checksum.add(header.constData(), kHeaderSize - 8);
    if (!checksum.matches(header.constData() + 24))
        return replay;
    const QByteArray salts = header.mid(16, 8);

    Replay read;
    read.pageSize = pageSize;
    for (;;) {
        const QByteArray frame = file.read(kFrameHeaderSize + pageSize);
        if (frame.size() < kFrameHeaderSize + qint64(pageSize))
            break;
        const char* bytes = frame.constData();
        const quint32 page = bigEndian(bytes);
        if (page == 0 || frame.mid(8, 8) != salts)
            break;
        checksum.add(bytes, 8);
        checksum.add(bytes + kFrameHeaderSize, pageSize);
        if (!checksum.matches(bytes + 16))
            break;
        ++read.frames;
        read.pages.insert(page);
        if (page == 1)
            read.headerOwners.append(bigEndian(bytes + kFrameHeaderSize + kApplicationIdOffset));
        // A frame that ends a commit names the store's size after it; the frames after the last
        // such one were never committed.
        if (const quint32 size = bigEndian(bytes + 4); size != 0) {
            read.pageCount = size;
            replay = read;
        }
    }
    return replay;
}

bool WriteAheadJournal::Replay::fits(quint32 filePageSize, qint64 filePages) const
{
    if (frames == 0)
        return true;
    if (pageSize != filePageSize)
        return false;
    for (qint64 page = filePages + 1; page <= qint64(pageCount); ++page) {
        if (!pages.contains(quint32(page)))
            return false;
    }
    return true;
}

} // namespace cv::model
