#include "foundation/Compression.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace cv
{

namespace
{

constexpr int kRawWindowBits = -15;
constexpr int kMemoryLevel = 9;
constexpr qsizetype kFirstInflateChunk = 16 * 1024;

// zlib counts in uInt; larger inputs are fed in slices.
constexpr qsizetype kMaxSlice = std::numeric_limits<uInt>::max();

// Owns one zlib stream so that every exit path releases it.
class DeflateStream
{
public:
    DeflateStream()
    {
        m_status = deflateInit2(&m_stream, Z_BEST_COMPRESSION, Z_DEFLATED, kRawWindowBits,
                                kMemoryLevel, Z_DEFAULT_STRATEGY);
    }
    ~DeflateStream()
    {
        if (m_status == Z_OK)
            deflateEnd(&m_stream);
    }
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;

    int initStatus() const { return m_status; }
    z_stream& get() { return m_stream; }

private:
    z_stream m_stream{};
    int m_status = Z_STREAM_ERROR;
};

class InflateStream
{
public:
    InflateStream() { m_status = inflateInit2(&m_stream, kRawWindowBits); }
    ~InflateStream()
    {
        if (m_status == Z_OK)
            inflateEnd(&m_stream);
    }
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;

    int initStatus() const { return m_status; }
    z_stream& get() { return m_stream; }

private:
    z_stream m_stream{};
    int m_status = Z_STREAM_ERROR;
};

Bytef* bytes(const char* data)
{
    return reinterpret_cast<Bytef*>(const_cast<char*>(data));
}

} // namespace

ZlibResult compress3(QByteArrayView source)
{
    // Setting a stream up costs a hundred times more than compressing a request of a few hundred
    // bytes: each thread keeps one and resets it, which gives the same bytes as a new stream.
    thread_local DeflateStream deflater;
    if (deflater.initStatus() != Z_OK)
        return {deflater.initStatus(), {}};
    z_stream& stream = deflater.get();
    deflateReset(&stream);

    QByteArray out;
    qsizetype consumed = 0;
    int status = Z_OK;
    do {
        const qsizetype slice = std::min(kMaxSlice, source.size() - consumed);
        stream.next_in = bytes(source.data() + consumed);
        stream.avail_in = static_cast<uInt>(slice);
        consumed += slice;
        const int flush = consumed == source.size() ? Z_FINISH : Z_NO_FLUSH;
        do {
            const qsizetype before = out.size();
            const qsizetype room = static_cast<qsizetype>(
                deflateBound(&stream, stream.avail_in > 0 ? stream.avail_in : 1));
            out.resize(before + room);
            stream.next_out = reinterpret_cast<Bytef*>(out.data() + before);
            stream.avail_out = static_cast<uInt>(room);
            status = deflate(&stream, flush);
            out.resize(before + room - stream.avail_out);
            if (status == Z_STREAM_ERROR)
                return {status, {}};
        } while (stream.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
    } while (consumed < source.size());

    if (status != Z_STREAM_END)
        return {Z_BUF_ERROR, {}};
    return {Z_OK, out};
}

ZlibResult uncompress2(QByteArrayView source, qsizetype maxSize)
{
    InflateStream inflater;
    if (inflater.initStatus() != Z_OK)
        return {inflater.initStatus(), {}};
    z_stream& stream = inflater.get();

    QByteArray out;
    qsizetype consumed = 0;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        if (stream.avail_in == 0 && consumed < source.size()) {
            const qsizetype slice = std::min(kMaxSlice, source.size() - consumed);
            stream.next_in = bytes(source.data() + consumed);
            stream.avail_in = static_cast<uInt>(slice);
            consumed += slice;
        }
        if (out.size() >= maxSize)
            return {Z_BUF_ERROR, {}};
        // Grow geometrically from a guess based on the input, so that typical replies need one
        // or two passes and a tiny bomb cannot reserve much before its output proves real.
        const qsizetype wanted = std::max(kFirstInflateChunk, std::max(out.size(), source.size()));
        const qsizetype room = std::min({wanted, maxSize - out.size(), kMaxSlice});
        const qsizetype before = out.size();
        out.resize(before + room);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + before);
        stream.avail_out = static_cast<uInt>(room);
        status = inflate(&stream, Z_NO_FLUSH);
        out.resize(before + room - stream.avail_out);
        if (status == Z_NEED_DICT)
            return {Z_DATA_ERROR, {}};
        if (status == Z_BUF_ERROR && stream.avail_in == 0 && consumed == source.size())
            return {Z_BUF_ERROR, {}}; // the stream ends before its final block
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
            return {status, {}};
    }
    return {Z_OK, out};
}

} // namespace cv
