#pragma once

#include "model/entities/ImageFile.h"

#include <QByteArray>

#include <optional>

namespace cv::model
{

// The front cover as the cloud upload sends it.
struct CoverUpload {
    QByteArray bytes;
    // The JPEG's length when the cover was scaled down (the item keeps it as its scaled size);
    // nothing when the file's own bytes are sent.
    std::optional<qint64> scaledSize;
};

// Covers larger than 750 on either side are sent scaled to fit 750 by 750 as a JPEG of quality
// 90; others as the file's own bytes.
CoverUpload coverForUpload(const ImageFile& file);

} // namespace cv::model
