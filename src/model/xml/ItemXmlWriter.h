#pragma once

#include "model/xml/ItemXmlElements.h"
#include "model/xml/ItemXmlKeys.h"

#include <QString>

#include <unordered_map>
#include <utility>

namespace cv
{
class CBApplicationDelegate;
}

namespace cv::model
{

class CBComic;
class CBComicStory;
class CBSeries;
class ModelEnvironment;

// The full item XML of a comic: everything it holds, in one fixed element order, so that the XML
// export, the details page and submissions to the online database share one text and the XML
// import reads it back (query type 12).
//
// Orders the format would leave to the platform (child lists with equal sort keys, pick-list
// values with equal names) are fixed here: ties keep rank order, then identity order. Every text
// and attribute value is escaped, and so is every path.
class ItemXmlWriter
{
public:
    struct Options {
        // "kPreferencesShowCharactersAlphabetical": characters by name instead of by rank.
        bool charactersAlphabetical = false;
        // "kPreferencesShowHaveWantSeries": the owned and wanted issue runs of the series.
        bool haveWantSeries = false;
        // "kPreferencesShowPreviewArt": the preview art as the page background.
        bool previewArtBackground = false;
        // The never-link mark ("-999") as the online id instead of "0": a file read back into a
        // database keeps the comic unasked. Pages and submissions name no id for it.
        bool neverLinkMark = false;
    };

    ItemXmlWriter(ItemXmlElements elements, Options options);
    // The writer the open document's settings, locale and clock describe; without a document,
    // the defaults of Options, the C locale and the current time.
    static ItemXmlWriter forEnvironment(const CBApplicationDelegate& metadata,
                                        const ModelEnvironment* environment);
    void setNeverLinkMark(bool keep) { m_options.neverLinkMark = keep; }

    // Appends one "<comic>…</comic>" element.
    void exportXMLToString(const CBComic& comic, QString& xml) const;
    QString toXMLString(const CBComic& comic) const;

    const ItemXmlElements& elements() const { return m_elements; }

private:
    void writeMainSection(const CBComic& comic, QString& xml) const;
    void writeCollectionFields(const CBComic& comic, QString& xml) const;
    void writeHaveWant(const CBComic& comic, QString& xml) const;
    void writeLists(const CBComic& comic, QString& xml) const;
    void writeOnlineFields(const CBComic& comic, QString& xml) const;
    void writeDates(const CBComic& comic, QString& xml) const;
    void writeImages(const CBComic& comic, QString& xml) const;
    void writeSection(const CBComicStory& section, QString& xml) const;
    void writeCredits(const Reflectable& owner, QString& xml) const;
    void writeCharacters(const Reflectable& owner, bool byName, QString& xml) const;

    ItemXmlElements m_elements;
    Options m_options;
    ItemXmlKeys m_keys;
    // The owned and wanted runs of each series written so far: every comic of a series shows
    // the same runs, and working them out once per series keeps an export of a long series
    // linear. A writer lives for one export or one page, while the items stay as they are.
    mutable std::unordered_map<const CBSeries*, std::pair<QString, QString>> m_seriesRuns;
};

// The collection status names of the item XML: "Not In Collection", "Wanted", "In Collection",
// "For Sale", "On Order"; empty outside 0 to 4.
QString collectionStatusName(qint64 status);

} // namespace cv::model
