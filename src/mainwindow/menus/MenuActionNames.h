#pragma once

// The names by which the document window's menus, context menus and toolbar find their commands
// in the action registry. The item list's context-menu names are validated by the window's own
// rules; the main menu's names are those of document/MenuValidation.h.
namespace cv::mainwindow::MenuActionNames
{

// Folder sets, in the pull-down, the main menu and the folder panel.
inline constexpr char kNoGrouping[] = "noGrouping";
inline constexpr char kFolderGroupingCustomClicked[] = "folderGroupingCustomClicked";
inline constexpr char kShowEditFolderGrouping[] = "showEditFolderGrouping";
// The folder panel's and the item list's pick-list items for a folder row.
inline constexpr char kEditSelectedTreeItem[] = "editSelectedTreeItem";
inline constexpr char kRemoveSelectedTreeItem[] = "removeSelectedTreeItem";
inline constexpr char kEditFolderGroupingCustomClicked[] = "editFolderGroupingCustomClicked";
inline constexpr char kManageFolderGroupingCustomClicked[] = "manageFolderGroupingCustomClicked";
// Column sets, sort sets, statistics fields.
inline constexpr char kColumnSetClicked[] = "columnSetClicked";
inline constexpr char kEditTableColumns[] = "editTableColumns";
inline constexpr char kSortColumnSetClicked[] = "sortColumnSetClicked";
inline constexpr char kShowSortFieldEditor[] = "showSortFieldEditor";
inline constexpr char kStatisticsFolderButtonDidClick[] = "statisticsFolderButtonDidClick";

// The item list's context menu.
inline constexpr char kTableMenuEditItem[] = "tableMenuEditItem";
inline constexpr char kTableMenuEditMultipleItems[] = "tableMenuEditMultipleItems";
inline constexpr char kTableMenuUpdateItems[] = "tableMenuUpdateItems";
inline constexpr char kReportErrorToOstrel[] = "reportErrorToOstrel";
inline constexpr char kReportMissingMovie[] = "reportMissingMovie";
inline constexpr char kTableMenuDuplicateItem[] = "tableMenuDuplicateItem";
inline constexpr char kTableMenuRemoveItems[] = "tableMenuRemoveItems";
inline constexpr char kTableMenuLinkItems[] = "tableMenuLinkItems";
inline constexpr char kTableMenuUnlinkItems[] = "tableMenuUnlinkItems";
inline constexpr char kTableMenuFindCover[] = "tableMenuFindCover";
inline constexpr char kTableMenuMoveToWish[] = "tableMenuMoveToWish";
inline constexpr char kTableMenuMoveToCollection[] = "tableMenuMoveToCollection";
inline constexpr char kTableMenuSelectAll[] = "tableMenuSelectAll";
inline constexpr char kTableMenuUploadCover[] = "tableMenuUploadCover";
inline constexpr char kTableMenuSelectRandom[] = "tableMenuSelectRandom";
inline constexpr char kTableMenuMergeIntoTPB[] = "tableMenuMergeIntoTPB";

// The list's button that switches edit-in-list mode on and off.
inline constexpr char kToggleEditModeButton[] = "toggleEditModeButton";

// The toolbar's "Edit Multiple" item, which the window hands on to the document.
inline constexpr char kEditSelectedRootItems[] = "editSelectedRootItems";

} // namespace cv::mainwindow::MenuActionNames
