#pragma once

#include "document/SearchQueue.h"

#include <QString>

namespace cv
{

// What the link window changes in the open database: the online id written into an item or a
// paperback's section, and the details of a linked match taken into the item.
class LinkTarget
{
public:
    virtual ~LinkTarget() = default;

    // Writes the online id into the section when the search names one, else into the item,
    // stamps the item's edit date and saves. A failed save is logged; the id stays written.
    virtual void link(const document::QueuedSearch& target, const QString& onlineId) = 0;
    // Takes a details reply (query type `queryType`) into the search's item and saves.
    virtual void applyDetails(const document::QueuedSearch& target, const QString& detailXML,
                              int queryType) = 0;
    // The add-files screen is open: details fetched after linking are not taken in then.
    virtual bool addFilesScreenIsOpen() const = 0;
};

} // namespace cv
