#pragma once

#include <QString>

namespace cv
{
class CBApplicationDelegate;
}

namespace cv::model
{

class CBCollectible;

// The record of one item that the export to the mobile app sends: its identities, status, texts
// and cover flag, then one element (or group) per row of the product's item export table. The
// rows are written in the table's order, and members of a group without a sort key in name
// order, so that an unchanged item always gives the same record.
class MobileRecord
{
public:
    explicit MobileRecord(const CBApplicationDelegate& metadata);

    // The record, enclosed in "<elementName>" when the name is not empty.
    QString toXML(CBCollectible& item, const QString& elementName) const;

private:
    void writeFixedElements(CBCollectible& item, QString& xml) const;
    void writeExportRows(CBCollectible& item, QString& xml) const;

    const CBApplicationDelegate& m_metadata;
};

} // namespace cv::model
