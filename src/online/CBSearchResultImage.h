#pragma once

#include <QList>
#include <QString>

namespace cv
{

// One picture of a cover image search reply: a thumbnail and a full-size address, a caption and
// the size the reply states. The addresses come from the reply: they are fetched only through
// CBImageDownload, which takes http and https alone.
class CBSearchResultImage
{
public:
    // The pictures of a reply ("images/image" below its root element), in document order; an
    // empty list when the reply has none or does not parse (a console line says so).
    static QList<CBSearchResultImage> searchResultsFromXML(const QString& xml);

    QString thumbURL() const { return m_thumbURL; }
    void setThumbURL(const QString& address) { m_thumbURL = address; }
    QString fullURL() const { return m_fullURL; }
    void setFullURL(const QString& address) { m_fullURL = address; }
    // The local file of the picture once it was taken; empty before.
    QString fullFile() const { return m_fullFile; }
    void setFullFile(const QString& path) { m_fullFile = path; }
    QString description() const { return m_description; }
    void setDescription(const QString& text) { m_description = text; }
    int width() const { return m_width; }
    void setWidth(int width) { m_width = width; }
    int height() const { return m_height; }
    void setHeight(int height) { m_height = height; }

    // What an image browser shows: the thumbnail address identifies the cell, the caption titles
    // it.
    QString imageUID() const { return m_thumbURL; }
    QString imageTitle() const { return m_description; }

private:
    QString m_thumbURL;
    QString m_fullURL;
    QString m_fullFile;
    QString m_description;
    int m_width = 0;
    int m_height = 0;
};

} // namespace cv
