#pragma once

#include <Qt>

namespace cv::mainwindow
{

// Data roles of the item list beyond Qt's own. The first column answers its row text as
// Qt::DisplayRole, the item's small icon as Qt::DecorationRole and the collection-status icon as
// StatusIconRole; icons come as names (see ValueTransformers) or as ready icons.
enum ItemListRole : int {
    StatusIconRole = Qt::UserRole + 1,
    // The cover views' roles. The cover is a readable file path (a bare file name already joined
    // to the image folder, a comic's preview art standing in for a missing front cover), or
    // empty for none; the views decode it themselves, off the GUI thread.
    CoverPathRole = Qt::UserRole + 2,
    // A shelf card's texts: its title (a comic's series name), issue number without the "#",
    // and publication date as shown; the publisher logo as a ready picture (icon, pixmap or
    // image) or an icon name, nothing for none: cards are painted without reading files.
    CardTitleRole = Qt::UserRole + 3,
    CardIssueRole = Qt::UserRole + 4,
    CardYearRole = Qt::UserRole + 5,
    PublisherLogoRole = Qt::UserRole + 6,
    // The letters the alphabet bar offers the row under ("S", or "S;B" for two values).
    FirstLetterRole = Qt::UserRole + 7,
};

// The status icon name that stands for "no status shown" but keeps nothing reserved for it.
inline constexpr char kPlaceholderIconName[] = "transp";

} // namespace cv::mainwindow
