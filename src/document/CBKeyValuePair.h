#pragma once

#include <QString>

namespace cv::document
{

// One labelled row of a summary table: the label and its formatted value.
struct CBKeyValuePair {
    QString keyString;
    QString valueString;

    static CBKeyValuePair keyValuePairWithKey(QString key, QString value)
    {
        return {std::move(key), std::move(value)};
    }
    friend bool operator==(const CBKeyValuePair&, const CBKeyValuePair&) = default;
};

} // namespace cv::document
