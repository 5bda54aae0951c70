#pragma once

namespace cv::PersonComboNotifications
{

// Posted by the person combo boxes for the edit window, which fills their lists lazily from
// what is typed. The notification's sender is the combo box (or the cell's delegate); its
// user info holds the control under kComboBox or kComboBoxCell (a QObject*) and the editor's
// whole text under kTypedText.
inline constexpr char kTyped[] = "PersonComboBoxCellTyped";
inline constexpr char kEndEditing[] = "PersonComboBoxEndEditing";

inline constexpr char kComboBox[] = "comboBox";
inline constexpr char kComboBoxCell[] = "comboBoxCell";
inline constexpr char kTypedText[] = "typedText";

} // namespace cv::PersonComboNotifications
