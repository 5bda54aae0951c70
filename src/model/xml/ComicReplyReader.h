#pragma once

#include "model/xml/ItemXmlLoader.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace cv
{
class CBApplicationDelegate;
class XmlDocument;
} // namespace cv

namespace cv::model
{

class CBComic;
class CBItem;

// Image files the online client downloaded for one reply, waiting for the item to take them
// over. Empty paths are images that were not fetched.
struct DownloadedCovers {
    QString front;
    QString back;
    QString preview;
    QString seriesBackdrop;
};

// Reads a reply of the online database (details for adding or updating, a match, an imported
// record) into a comic through the parsing rows of the query type.
//
// A trade paperback takes a reply only when the reply's online id is its own; besides, every
// section carrying that id is updated from the reply, through a temporary comic inserted in the
// paperback's own context and deleted again, so the reply's values reach the section by the
// section's own update rules and nothing of the temporary comic stays. A reply without an online
// id updates no section: an empty id would otherwise match every section never linked.
class ComicReplyReader
{
public:
    // Where the item element sits in every reply of the comic database.
    static constexpr char kItemXPath[] = "comicinfo/comiclist/comic";

    explicit ComicReplyReader(
        const CBApplicationDelegate& metadata,
        ItemXmlLoader::SearchTextBuild searchText = ItemXmlLoader::SearchTextBuild::AtLoad);

    // Loads the comic from the reply text; true when the comic's own item element was applied.
    // A text that is not a document the hardened reader accepts leaves the comic unchanged.
    bool loadFromXML(CBComic& comic, QByteArrayView xml, int queryType,
                     std::optional<bool> overrideExistingValues = std::nullopt) const;
    // The same for a reply already read into a document (an import builds each record's
    // document while reading the file).
    bool loadFromDocument(CBComic& comic, const XmlDocument& reply, int queryType,
                          std::optional<bool> overrideExistingValues = std::nullopt) const;

    // The online load of an added or updated item: loads the details with the override flag for
    // this load, then, when that succeeded, stores the downloaded covers as the comic's own
    // (each temporary file is removed whether or not it was taken), and gives a titled comic
    // without a sort title its sort title. Temporary files of a failed load are removed too:
    // nothing else would ever take them.
    bool loadWithReply(CBComic& comic, const QString& detailXML, int queryType,
                       const DownloadedCovers& covers, bool overrideExistingValues) const;

    // What a reply with this online id belongs to: the first section carrying the id, else the
    // comic itself (also for an empty id).
    static CBItem& searchItemFor(CBComic& comic, const QString& onlineId);

    // The text of the item element's last "bpcomicid"; empty when the reply has none or does not
    // parse.
    static QString onlineIdOf(QByteArrayView xml);

private:
    void updateSectionsOf(CBComic& paperback, const QString& onlineId, const XmlDocument& reply,
                          int queryType) const;

    const CBApplicationDelegate& m_metadata;
    ItemXmlLoader::SearchTextBuild m_searchText;
};

} // namespace cv::model
