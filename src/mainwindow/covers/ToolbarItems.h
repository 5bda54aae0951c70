#pragma once

#include <QLatin1String>
#include <QList>

// The main window toolbar's items: the identifiers it may hold, in the order the customize
// palette lists them, and the one item the window makes itself rather than taking from its layout.
namespace cv::ToolbarItems
{

// The flexible space and the separator stand for the toolkit's own spacer items.
inline constexpr QLatin1String kFlexibleSpace{"flexibleSpace"};
inline constexpr QLatin1String kSeparator{"separator"};
inline constexpr QLatin1String kEditMultiple{"editMultiple"};

// The twenty identifiers, in palette order.
const QList<QLatin1String>& allowedIdentifiers();

// The "Edit Multiple" item: label, palette label and tool tip, its image, and the tag by which
// validation recognises it. It does not validate itself; the other items' validation keeps it
// current.
struct EditMultipleItem {
    static constexpr QLatin1String label{"Edit Multiple"};
    static constexpr QLatin1String image{"edit-multiple.png"};
    static constexpr int tag = 999;
};

} // namespace cv::ToolbarItems
