#pragma once

#include <QColor>
#include <QSize>
#include <QString>

namespace cv::test
{

// Writes a generated cover: `colour` with a darker band and `label` in large type, as JPEG or PNG
// by the file's suffix. Answers whether the file was written.
bool writeCover(const QString& path, const QSize& size, const QColor& colour,
                const QString& label = {});

// Writes a valid grey-scale PNG of `side` × `side` pixels that compresses to a few hundred
// kilobytes but would take side² bytes (and four times that as a cover) to decode.
bool writeHugePng(const QString& path, int side);

// Writes only the signature and header of a PNG that claims `side` × `side` pixels.
bool writePngHeaderOnly(const QString& path, int side);

// The process's peak resident memory so far, in bytes (0 when unknown).
qint64 peakResidentBytes();

} // namespace cv::test
