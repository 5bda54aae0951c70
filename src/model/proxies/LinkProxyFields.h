#pragma once

#include <QString>
#include <QStringList>

namespace cv::model
{

// What the two kinds of link proxy mirror of a link: two links with equal address, description,
// rank and type are one proxy.
struct LinkProxyFields {
    static QStringList keys()
    {
        return {QStringLiteral("URL"), QStringLiteral("Description"), QStringLiteral("Rank"),
                QStringLiteral("TypeID")};
    }

    QString url;
    QString description;
    qint64 rank = 0;
    qint64 typeID = 0;
};

} // namespace cv::model
