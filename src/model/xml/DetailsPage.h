#pragma once

#include <QString>

namespace cv::model
{

// The details page of an item: an XML document that names the XSL stylesheet of a details
// template and wraps the item's full XML with the template's metadata and the document's
// template texts, in the same "info" and "list" elements as an XML export file.
class DetailsPage
{
public:
    struct Template {
        QString folder;         // the details template's folder
        QString stylesheetFile; // its XSL file, in that folder
        QString cssFile;        // the style variant's CSS file name
    };

    // `baseTag` names the elements ("comic" gives "comicinfo" and "comiclist");
    // `templateTextXML` and `metadataXML` are the document's blocks, `itemXML` the item's.
    static QString build(const Template& details, const QString& baseTag,
                         const QString& templateTextXML, const QString& metadataXML,
                         const QString& itemXML);

    // "file://" and the path, percent-encoded so that no quote, blank or "&" of a folder name
    // can end the stylesheet instruction early.
    static QString fileUrl(const QString& path);
};

} // namespace cv::model
