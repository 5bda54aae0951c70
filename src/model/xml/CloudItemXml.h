#pragma once

#include <QByteArrayView>
#include <QString>

namespace cv::model
{

class CBComic;
class ItemXmlElements;

// The reduced comic the cloud services store: the fields they keep, each present even when empty
// so that the server can tell a cleared value from an absent one. Server records come back in
// the same form and are read with the cloud query type; on a conflict only the server's online
// id is taken over.
class CloudItemXml
{
public:
    explicit CloudItemXml(const ItemXmlElements& elements);

    // Appends one "<comic>…</comic>" element.
    void exportNimboraXMLToString(const CBComic& comic, QString& xml) const;
    QString toXMLString(const CBComic& comic) const;

    // Where an item element stands in a document of this family.
    static QString itemXPath();

    // Takes the server's online id ("bpcomicid" of the last item element) when it is a whole
    // number of 0 or more; everything else of the record is ignored, and a record that is not a
    // document changes nothing. True when the id was taken.
    static bool updateConflictWithSyncItemWithXML(CBComic& comic, QByteArrayView xml);

private:
    const ItemXmlElements& m_elements;
};

} // namespace cv::model
