#pragma once

#include <QString>
#include <QStringList>

namespace cv::document
{

// What a preference record makes on its page. The numbers are the table's own; a record may
// carry one outside this list, which makes nothing.
enum class PrefKind : int {
    CheckBox = 0,
    RadioGroup = 1, // stores the position of the chosen label, counted from 1
    Box = 2,        // a titled group for the following records marked in-box
    LabelAndPopup = 3,
    FolderChooser = 4,
    LayoutView = 5, // a hand-made view, named by the last label
    PushButton = 6,
    NumberField = 7,
    Note = 8,
    Gap = 9,
};

// One control of a generated preferences page, in the order the page shows them.
struct CBPrefMetadata {
    QString pageId;
    PrefKind type = PrefKind::Gap;
    QStringList labels;
    // The last element is the bound key: a user-defaults key ("kPref...", "kSearchPref...") or
    // the name of a window property. For a popup the first element may be "selectedValue".
    QStringList keys;
    // Popups only: the name of the content binding and its key path.
    QStringList popupContent;
    bool inBox = false;
    // The operation the control asks the window for, e.g. "openAddUpdateSettings:".
    QString action;
    // Flags are shown and stored inverted.
    bool negate = false;

    QString key() const { return keys.isEmpty() ? QString() : keys.constLast(); }
    QString firstLabel() const { return labels.isEmpty() ? QString() : labels.constFirst(); }
    QString lastLabel() const { return labels.isEmpty() ? QString() : labels.constLast(); }

    friend bool operator==(const CBPrefMetadata&, const CBPrefMetadata&) = default;
};

} // namespace cv::document
