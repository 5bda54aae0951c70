#pragma once

#include <QList>
#include <QString>

namespace cv::model
{

// A keyword an item offers the online cover image search: its kind ("series", "issue",
// "publicationyear", "title", "string"), its text, and whether it is ticked at first.
struct ImageSearchKeyword {
    QString type;
    QString value;
    bool defaultChecked = true;

    bool operator==(const ImageSearchKeyword&) const = default;
};

// A name/value pair that tells the image search (and its notification) which item it serves.
struct ImageSearchParam {
    QString name;
    QString value;

    bool operator==(const ImageSearchParam&) const = default;
};

using ImageSearchKeywords = QList<ImageSearchKeyword>;
using ImageSearchParams = QList<ImageSearchParam>;

} // namespace cv::model
