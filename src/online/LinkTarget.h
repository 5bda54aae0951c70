#pragma once

#include "document/SearchQueue.h"

#include <QString>

#include <functional>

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
    using Done = std::function<void()>;

    // Takes a details reply (query type `queryType`) into the search's item, with the covers the
    // update settings choose, and saves. Covers are fetched without blocking, so `done` is called
    // once, now or later; never after the target is gone.
    virtual void applyDetails(const document::QueuedSearch& target, const QString& detailXML,
                              int queryType, Done done) = 0;
    // The add-files screen is open: details fetched after linking are not taken in then.
    virtual bool addFilesScreenIsOpen() const = 0;
};

} // namespace cv
