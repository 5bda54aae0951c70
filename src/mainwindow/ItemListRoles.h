#pragma once

#include <Qt>

namespace cv::mainwindow
{

// Data roles of the item list beyond Qt's own. The first column answers its row text as
// Qt::DisplayRole, the item's small icon as Qt::DecorationRole and the collection-status icon as
// StatusIconRole; icons come as names (see ValueTransformers) or as ready icons.
enum ItemListRole : int {
    StatusIconRole = Qt::UserRole + 1,
};

// The status icon name that stands for "no status shown" but keeps nothing reserved for it.
inline constexpr char kPlaceholderIconName[] = "transp";

} // namespace cv::mainwindow
