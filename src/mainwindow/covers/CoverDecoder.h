#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace cv
{

// Bounds on what a cover file may cost to decode. A file outside them shows the placeholder, so a
// damaged or hostile image (a few kilobytes that unpack to gigabytes) cannot exhaust memory. The
// default caps keep one decode under about 100 MB, and the cover cache runs only a few at once.
struct CoverDecodeLimits {
    qint64 maxFileBytes = 100LL * 1024 * 1024;
    // Longest side of any source image.
    int maxSide = 16384;
    // Pixels of a source that must be decoded whole before it is scaled (everything but JPEG,
    // whose decoder scales down while it reads).
    qint64 maxWholeDecodePixels = 25'000'000;
};

// Reads the image file at `path` scaled down to fit inside `box`, keeping its proportions and
// never enlarging it, as premultiplied ARGB. The format is judged by content, not by the file
// name. Returns a null image for a missing, empty, unreadable or oversized file. Safe to call
// from any thread.
QImage decodeCover(const QString& path, const QSize& box, const CoverDecodeLimits& limits = {});

} // namespace cv
