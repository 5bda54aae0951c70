#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace cv
{

// Raw deflate (RFC 1951: no zlib or gzip header and trailer; window bits -15, level 9, memory
// level 9), the compressed form of every request, reply and stored user-defined value text.

// The outcome of one pass: zlib's result code (0 on success) and the produced bytes.
struct ZlibResult {
    int status = 0;
    QByteArray bytes;

    bool ok() const { return status == 0; }
};

// A reply expands to at most this many bytes; anything larger is refused as a failed inflate
// rather than exhausting memory.
inline constexpr qsizetype kMaxInflatedSize = 64 * 1024 * 1024;

// Compresses the whole source in one finished stream.
ZlibResult compress3(QByteArrayView source);

// Inflates one complete raw deflate stream, growing the output as needed up to maxSize bytes.
// Fails with -5 (Z_BUF_ERROR) when the output would exceed maxSize or the stream is cut short,
// and with zlib's error code when the data is corrupt.
ZlibResult uncompress2(QByteArrayView source, qsizetype maxSize = kMaxInflatedSize);

} // namespace cv
