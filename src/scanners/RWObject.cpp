/*
 * Builds typed reads and writes in either byte order on a stream's item-based Read and Write,
 * copies one stream into another, and implements a stream over a C FILE. The typed methods all go
 * through readValue() and writeValue(), which call the virtual Read and Write and so work on any
 * stream. FileObject owns its FILE: Close(), the destructor and Open() with a new file close the
 * one it holds. With no file, its reads and writes transfer nothing.
 */
#include "scanners/RWObject.h"

#include <sys/types.h>

#include <vector>

namespace cv::scanners
{

// `bytes` must be 1 to 8, the size of the buffer. A short read gives 0, so a caller sees the same
// result as for a stored 0.
std::uint64_t RWObject::readValue(int bytes, bool bigEndian)
{
    std::uint8_t buffer[8] = {};
    if (Read(buffer, static_cast<size_t>(bytes), 1) != 1)
        return 0;
    std::uint64_t value = 0;
    // The most significant byte goes in first: for the bytes 34 12 (hex), little-endian takes
    // index 1 then 0 and gives 0x1234, big-endian gives 0x3412.
    for (int i = 0; i < bytes; ++i) {
        const int index = bigEndian ? i : bytes - 1 - i;
        value = (value << 8) | buffer[index];
    }
    return value;
}

void RWObject::writeValue(std::uint64_t value, int bytes, bool bigEndian)
{
    std::uint8_t buffer[8];
    // The lowest byte is peeled off first: 0x1234 in big-endian puts 0x34 at index 1, then 0x12 at
    // index 0.
    for (int i = 0; i < bytes; ++i) {
        const int index = bigEndian ? bytes - 1 - i : i;
        buffer[index] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    Write(buffer, static_cast<size_t>(bytes), 1);
}

std::int8_t RWObject::ReadLE8()
{
    return static_cast<std::int8_t>(readValue(1, false));
}
std::int8_t RWObject::ReadBE8()
{
    return static_cast<std::int8_t>(readValue(1, true));
}
std::int16_t RWObject::ReadLE16()
{
    return static_cast<std::int16_t>(readValue(2, false));
}
std::int16_t RWObject::ReadBE16()
{
    return static_cast<std::int16_t>(readValue(2, true));
}
std::uint32_t RWObject::ReadLE32()
{
    return static_cast<std::uint32_t>(readValue(4, false));
}
std::uint32_t RWObject::ReadBE32()
{
    return static_cast<std::uint32_t>(readValue(4, true));
}
std::uint64_t RWObject::ReadLE64()
{
    return readValue(8, false);
}
std::uint64_t RWObject::ReadBE64()
{
    return readValue(8, true);
}
void RWObject::WriteLE8(std::uint8_t value)
{
    writeValue(value, 1, false);
}
void RWObject::WriteBE8(std::uint8_t value)
{
    writeValue(value, 1, true);
}
void RWObject::WriteLE16(std::uint16_t value)
{
    writeValue(value, 2, false);
}
void RWObject::WriteBE16(std::uint16_t value)
{
    writeValue(value, 2, true);
}
void RWObject::WriteLE32(std::uint32_t value)
{
    writeValue(value, 4, false);
}
void RWObject::WriteBE32(std::uint32_t value)
{
    writeValue(value, 4, true);
}
void RWObject::WriteLE64(std::uint64_t value)
{
    writeValue(value, 8, false);
}
void RWObject::WriteBE64(std::uint64_t value)
{
    writeValue(value, 8, true);
}

std::uint64_t RWObject::Copy(RWObject& source)
{
    std::vector<char> buffer(32768);
    std::uint64_t total = 0;
    for (;;) {
        // Items of size 1 make the result a byte count, so a short last block counts too: a
        // 70000-byte file comes as 32768, 32768 and 4464, then 0 ends the loop.
        const size_t got = source.Read(buffer.data(), 1, buffer.size());
        if (got == 0)
            return total;
        Write(buffer.data(), 1, got);
        total += got;
    }
}

FileObject::FileObject(std::FILE* file)
    : m_file(file)
    , m_open(file != nullptr)
{
}

FileObject::~FileObject()
{
    Close();
}

void FileObject::Close()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_open = false;
}

int FileObject::PClose()
{
    // pclose() waits for the command to end. Clearing m_file afterwards keeps the destructor from
    // closing the stream again.
    const int status = m_file ? ::pclose(m_file) : -1;
    m_file = nullptr;
    m_open = false;
    return status;
}

void FileObject::Open(std::FILE* file)
{
    Close();
    m_file = file;
    m_open = file != nullptr;
    m_eof = false;
}

size_t FileObject::Read(void* buffer, size_t size, size_t count)
{
    if (!m_file)
        return 0;
    const size_t got = std::fread(buffer, size, count, m_file);
    if (got == 0)
        m_eof = true;
    return got;
}

size_t FileObject::Write(const void* buffer, size_t size, size_t count)
{
    return m_file ? std::fwrite(buffer, size, count, m_file) : 0;
}

long FileObject::Seek(long offset, int origin)
{
    // A failed seek gives −1, while having no file gives 0.
    if (!m_file || std::fseek(m_file, offset, origin) != 0)
        return m_file ? -1 : 0;
    return std::ftell(m_file);
}

std::int64_t FileObject::Seek64(std::int64_t offset, int origin)
{
    if (!m_file || ::fseeko(m_file, static_cast<off_t>(offset), origin) != 0)
        return m_file ? -1 : 0;
    return static_cast<std::int64_t>(::ftello(m_file));
}

} // namespace cv::scanners
