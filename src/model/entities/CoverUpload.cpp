#include "model/entities/CoverUpload.h"

#include "foundation/ImageScaling.h"

#include <QBuffer>
namespace cv::model
{

namespace
{

constexpr int kMaxUploadSide = 750;
constexpr int kJpegQuality = 90;

QByteArray jpegBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", kJpegQuality))
        return {};
    return bytes;
}

} // namespace

CoverUpload coverForUpload(const ImageFile& file)
{
    const QSize size = file.image.size();
    if (size.width() <= kMaxUploadSide && size.height() <= kMaxUploadSide)
        return {file.bytes, std::nullopt};

    // Fitting into the square directly: flooring both sides first and then fitting again would
    // lose a pixel of the long side to rounding (1001 by 999 would become 749 by 748).
    const QSize target(kMaxUploadSide, kMaxUploadSide);
    const QImage scaled = imageScaledToFitSize(file.image, target);
    const QByteArray jpeg = scaled.isNull() ? QByteArray() : jpegBytes(scaled);
    if (jpeg.isEmpty())
        return {file.bytes, std::nullopt};
    return {jpeg, jpeg.size()};
}

} // namespace cv::model
