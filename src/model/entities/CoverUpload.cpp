#include "model/entities/CoverUpload.h"

#include "foundation/ImageScaling.h"

#include <QBuffer>

#include <algorithm>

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

    const double factor =
        std::max(double(size.width()) / kMaxUploadSide, double(size.height()) / kMaxUploadSide);
    // A very thin cover keeps one pixel rather than losing its short side.
    const QSize target(std::max(1, int(size.width() / factor)),
                       std::max(1, int(size.height() / factor)));
    const QImage scaled = imageScaledToFitSize(file.image, target);
    const QByteArray jpeg = scaled.isNull() ? QByteArray() : jpegBytes(scaled);
    if (jpeg.isEmpty())
        return {file.bytes, std::nullopt};
    return {jpeg, jpeg.size()};
}

} // namespace cv::model
