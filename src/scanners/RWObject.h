#pragma once

#include <cstdint>
#include <cstdio>

namespace cv::scanners
{

// A byte stream for the recogniser's image reader: reads and writes of items, seeks, and values
// of 1 to 8 bytes in either byte order.
class RWObject
{
public:
    virtual ~RWObject() = default;
    virtual void Close() = 0;
    // Items read or written.
    virtual size_t Read(void* buffer, size_t size, size_t count) = 0;
    virtual size_t Write(const void* buffer, size_t size, size_t count) = 0;
    // The new position, or −1.
    virtual long Seek(long offset, int origin) = 0;
    virtual std::int64_t Seek64(std::int64_t offset, int origin) = 0;

    std::int8_t ReadLE8();
    std::int8_t ReadBE8();
    std::int16_t ReadLE16();
    std::int16_t ReadBE16();
    std::uint32_t ReadLE32();
    std::uint32_t ReadBE32();
    std::uint64_t ReadLE64();
    std::uint64_t ReadBE64();
    void WriteLE8(std::uint8_t value);
    void WriteBE8(std::uint8_t value);
    void WriteLE16(std::uint16_t value);
    void WriteBE16(std::uint16_t value);
    void WriteLE32(std::uint32_t value);
    void WriteBE32(std::uint32_t value);
    void WriteLE64(std::uint64_t value);
    void WriteBE64(std::uint64_t value);

    // Copies `source` to this stream in blocks of 32768 bytes; the bytes copied.
    std::uint64_t Copy(RWObject& source);

private:
    std::uint64_t readValue(int bytes, bool bigEndian);
    void writeValue(std::uint64_t value, int bytes, bool bigEndian);
};

// A stream over a standard buffered file, which it closes when it goes.
class FileObject final : public RWObject
{
public:
    explicit FileObject(std::FILE* file = nullptr);
    ~FileObject() override;
    FileObject(const FileObject&) = delete;
    FileObject& operator=(const FileObject&) = delete;

    void Close() override;
    // Closes a pipe opened with popen; its status.
    int PClose();
    void Open(std::FILE* file);
    size_t Read(void* buffer, size_t size, size_t count) override;
    size_t Write(const void* buffer, size_t size, size_t count) override;
    long Seek(long offset, int origin) override;
    // A true 64-bit seek: files past 2 GiB are reached.
    std::int64_t Seek64(std::int64_t offset, int origin) override;

    bool isOpen() const { return m_open; }
    bool isEof() const { return m_eof; }

private:
    std::FILE* m_file;
    bool m_eof = false;
    bool m_open;
};

} // namespace cv::scanners
