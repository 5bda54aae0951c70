#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace cv
{

class XmlDocument;

// The outcome of applying a template's stylesheet: the page's HTML, or why there is none.
struct RenderResult {
    QByteArray html;
    QString error;

    bool ok() const { return error.isEmpty(); }
};

// Turns a details or preview page (item XML with an xml-stylesheet instruction) into HTML with
// the template's XSL stylesheet. Item data is never trusted: the page is parsed without entity
// expansion or DTD loading, and stylesheets may read local files but never write a file, create
// a folder or touch the network. Main thread only, like the views that show the result.
class DetailsRenderer
{
public:
    // Applies the stylesheet that the page's instruction names with "file://" and a plain path.
    RenderResult render(QByteArrayView pageXml) const;
    // Applies the stylesheet at `xslPath` to the XML text.
    RenderResult renderWithStylesheet(const QString& xslPath, QByteArrayView xml) const;

    // The local path of the stylesheet the page's xml-stylesheet instruction names; empty when
    // there is none or it names anything but a local file.
    static QString stylesheetPath(const XmlDocument& page);

private:
    RenderResult transform(const QString& xslPath, const XmlDocument& document) const;
};

} // namespace cv
