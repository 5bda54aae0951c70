#pragma once

#include "mainwindow/menus/MenuEntry.h"

#include <QList>
#include <QString>

namespace cv::mainwindow
{

// The command names of the main menu's items that the menu rules do not look at (those are in
// document/MenuValidation.h). The action registry dispatches them by these names.
namespace MainMenuCommands
{
inline constexpr char kLinkAllItems[] = "linkAllItems";
inline constexpr char kSyncWithNimbora[] = "syncWithNimbora";
inline constexpr char kOpenNimboraSite[] = "openNimboraSite";
inline constexpr char kShowDatabaseTotals[] = "showDatabaseTotals";
inline constexpr char kEditItemLookupLists[] = "editItemLookupLists";
inline constexpr char kManageUserDefinedFields[] = "manageUserDefinedFields";
inline constexpr char kManageLoans[] = "manageLoans";
inline constexpr char kShowSortFieldEditor[] = "showSortFieldEditor";
inline constexpr char kShowReAssingIndexEditor[] = "showReAssingIndexEditor";
inline constexpr char kRegenerateSearchStrings[] = "regenerateSearchStrings";
inline constexpr char kRemoveOrphanImages[] = "removeOrphanImages";
inline constexpr char kSaveDocumentAs[] = "saveDocumentAs";
inline constexpr char kMakeTextLarger[] = "makeTextLarger";
inline constexpr char kMakeTextSmaller[] = "makeTextSmaller";
inline constexpr char kMakeTextDefault[] = "makeTextDefault";
inline constexpr char kShowHelp[] = "showHelp";
inline constexpr char kShowHelpManula[] = "showHelpManula";
inline constexpr char kWebsite[] = "website";
inline constexpr char kSupport[] = "support";
inline constexpr char kOrderFrontStandardAboutPanel[] = "orderFrontStandardAboutPanel";
inline constexpr char kPrintCollection[] = "printCollection";
inline constexpr char kFindScanner[] = "findScanner";
inline constexpr char kActivateWebcam[] = "activateWebcam";
} // namespace MainMenuCommands

// One menu of the menu bar.
struct MainMenu {
    QString title;
    MenuSpec entries;
};

// The item, collection, scanner and help menus of the document window's menu bar, in bar order. The
// File and View menus are the application's and the window's own. `itemName` and `itemsName` name
// one item and several ("Comic", "Comics"); help items carry their manual page as the tag.
QList<MainMenu> mainMenuLayout(const QString& itemName = QStringLiteral("Comic"),
                               const QString& itemsName = QStringLiteral("Comics"));

} // namespace cv::mainwindow
