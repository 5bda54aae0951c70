#pragma once

#include "foundation/XmlNode.h"
#include "registry/MetadataRows.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

namespace cv
{
class CBApplicationDelegate;
}

namespace cv::model
{

class CBItem;

// What one load of an item did.
struct ItemXmlLoadReport {
    // The load changed a stored value of the item (its own attributes or relationships). A
    // second load of the same element leaves it false.
    bool didUpdate = false;
    // Rows that could not be applied: keys without a row, operations the item lacks, names of
    // unknown pick-list entities or transformers. The load goes on past each of them.
    QStringList problems;
};

// Reads one item from its XML element through the parsing rows of a query type.
//
// For each key of the type, in order, the row's path is evaluated on the element. A row marked
// `multiple` is applied to every node found, in document order; any other row to the last node
// found, and, for the types that ask for it (cloud XML), also when none is found. Applying a row
// performs its parse operation on the item with the node, or else sets the node's text through
// its setter: as the pick-list value of that exact name (found or created), or passed through
// its value transformer. Unless the item's `shouldOverrideExistingValues` flag or the row's
// `alwaysOverwrite` flag is set, a setter row only fills a value the item does not have yet.
// Rows of field groups the user's download and update settings govern are applied only when the
// settings let them (details for adding and for updating; every other type takes all values).
//
// The loader keeps no state of its own; the tables it reads do not change after start-up, so
// loaders on several threads may share it, each loading items of its own context.
class ItemXmlLoader
{
public:
    // When a load that changed an item builds its search text: at once, or in the save that
    // follows (a reader that saves its items right away spares building it twice).
    enum class SearchTextBuild { AtLoad, AtSave };

    explicit ItemXmlLoader(const CBApplicationDelegate& metadata,
                           SearchTextBuild searchText = SearchTextBuild::AtLoad);

    // Applies the rows of the query type to the element. A null element applies nothing (an
    // import's pending covers are still stored). When the load changed the item, its edit date
    // is renewed and its search text rebuilt; its transient texts are reloaded either way.
    ItemXmlLoadReport load(CBItem& item, const XmlNode& element, int queryType) const;
    // The same with the item's override flag set to `overrideExistingValues` for this load and
    // restored afterwards.
    ItemXmlLoadReport load(CBItem& item, const XmlNode& element, int queryType,
                           bool overrideExistingValues) const;
    // Parses the text through the hardened reader and loads the last element `itemXPath`
    // selects (a null element when none). nullopt, with the item untouched, when the text is not
    // a document the reader accepts.
    std::optional<ItemXmlLoadReport>
    loadFromXML(CBItem& item, QByteArrayView xml, int queryType, const QString& itemXPath,
                std::optional<bool> overrideExistingValues = std::nullopt) const;

    // Applies one row to one node (a null node when the element lacks it).
    void applyRow(CBItem& item, const XmlNode& node, const CBXMLParsingMetadata& row, int queryType,
                  QStringList& problems) const;

    // The query types whose rows are applied also when their path selects nothing.
    static bool appliesWithoutNode(int queryType);

private:
    QStringList keysFor(CBItem& item, const XmlNode& element, int queryType) const;
    void applyKeys(CBItem& item, const XmlNode& element, const QStringList& keys, int queryType,
                   QStringList& problems) const;
    bool settingsAllow(const CBItem& item, const CBXMLParsingMetadata& row, int queryType) const;
    bool applySetter(CBItem& item, const XmlNode& node, const CBXMLParsingMetadata& row,
                     QStringList& problems) const;

    const CBApplicationDelegate& m_metadata;
    SearchTextBuild m_searchText;
};

} // namespace cv::model
