/*
 * Makes the image files the cover tests read: painted covers saved through Qt, and PNGs put
 * together chunk by chunk so that a small file can claim very large dimensions. Both hand-made
 * PNGs begin with the same signature and header, and one helper frames their chunks with length
 * and checksum. The last function asks Linux's /proc for the process's peak memory.
 */
#include "CoverFiles.h"

#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QtEndian>

#include <zlib.h>

#include <vector>

namespace cv::test
{

namespace
{

// The length counts `data` alone, while the checksum covers the type and the data. `type` must
// hold four characters, because exactly four are read.
void appendChunk(QByteArray& png, const char* type, const QByteArray& data)
{
    const quint32 length = qToBigEndian(quint32(data.size()));
    png.append(reinterpret_cast<const char*>(&length), 4);
    QByteArray body(type, 4);
    body.append(data);
    const quint32 crc = qToBigEndian(
        quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
    png.append(body);
    png.append(reinterpret_cast<const char*>(&crc), 4);
}

QByteArray pngHeader(int side)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // The last three bytes stay 0: deflate compression, standard filtering, no interlacing.
    QByteArray header(13, '\0');
    qToBigEndian(quint32(side), header.data());
    qToBigEndian(quint32(side), header.data() + 4);
    header[8] = 8; // bits per sample
    header[9] = 0; // grey scale
    appendChunk(png, "IHDR", header);
    return png;
}

} // namespace

bool writeCover(const QString& path, const QSize& size, const QColor& colour, const QString& label)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    // The band fills the bottom quarter: for a height of 600 it starts at 450 and is 150 tall.
    painter.fillRect(QRect(0, size.height() * 3 / 4, size.width(), size.height() / 4),
                     colour.darker(160));
    if (!label.isEmpty()) {
        QFont font;
        font.setPixelSize(size.height() / 4);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, label);
    }
    painter.end();
    return image.save(path, nullptr, 90);
}

bool writeHugePng(const QString& path, int side)
{
    QByteArray png = pngHeader(side);
    // Every row: filter byte 0 and `side` zero samples, deflated as one stream.
    z_stream stream{};
    if (deflateInit(&stream, 9) != Z_OK)
        return false;
    // One row is fed in again for each line, so the pixels are never held whole.
    const std::vector<Bytef> row(size_t(side) + 1, 0);
    std::vector<Bytef> out(64 * 1024);
    QByteArray compressed;
    for (int y = 0; y < side; ++y) {
        stream.next_in = const_cast<Bytef*>(row.data());
        stream.avail_in = uInt(row.size());
        const int flush = y + 1 == side ? Z_FINISH : Z_NO_FLUSH;
        // A full output buffer may mean that deflate has more to hand over, so the loop repeats
        // until some room is left.
        do {
            stream.next_out = out.data();
            stream.avail_out = uInt(out.size());
            deflate(&stream, flush);
            compressed.append(reinterpret_cast<const char*>(out.data()),
                              qsizetype(out.size() - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    appendChunk(png, "IDAT", compressed);
    appendChunk(png, "IEND", {});
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(png) == png.size();
}

bool writePngHeaderOnly(const QString& path, int side)
{
    const QByteArray png = pngHeader(side);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(png) == png.size();
}

qint64 peakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The kernel gives this figure in kB: "VmHWM: 2000 kB" becomes 2048000.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

} // namespace cv::test
