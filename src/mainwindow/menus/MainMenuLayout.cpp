/*
 * Lays out five menus of the window's menu bar as plain MenuEntry data, with no widget or handler
 * involved. The two wording arguments are put into the titles with QString::arg, while the command
 * names stay fixed. An entry is tied to what it does by its command name alone, so a title can be
 * reworded freely, but a changed name has to change wherever that command is dispatched. Some
 * names come from the list shared with menu validation, the others from this header's own list.
 */
#include "mainwindow/menus/MainMenuLayout.h"

#include "document/MenuValidation.h"

namespace cv::mainwindow
{

namespace
{

namespace Actions = document::MenuActions;
namespace Commands = MainMenuCommands;

// Leaves the entry without a represented value, unticked and with tag 0, which are the defaults of
// MenuEntry::item. The name is converted as Latin-1, so the command constants must stay within
// that character set.
MenuEntry item(const QString& title, const char* action)
{
    return MenuEntry::item(title, QString::fromLatin1(action));
}

// Sets the tag after item() has built the entry, since MenuEntry::item has no parameter for it. A
// handler needs the number to tell apart entries that send the same command: the manual and the
// keyboard shortcuts both send kShowHelp, with tags 0 and 35.
MenuEntry help(const QString& title, const char* action, int tag)
{
    MenuEntry entry = item(title, action);
    entry.tag = tag;
    return entry;
}

} // namespace

QList<MainMenu> mainMenuLayout(const QString& itemName, const QString& itemsName)
{
    // A separator carries no data of its own, so one value can be copied into all the places that
    // need it.
    const MenuEntry separator = MenuEntry::separator();
    // With the default names, "Edit %1..." becomes "Edit Comic..." and "Edit Multiple %1..."
    // becomes "Edit Multiple Comics...".
    MainMenu edit{QStringLiteral("&Edit"),
                  {item(QStringLiteral("Edit %1...").arg(itemName), Actions::kEditItem),
                   item(QStringLiteral("Edit Multiple %1...").arg(itemsName), Actions::kEditItems),
                   item(QStringLiteral("Duplicate %1").arg(itemName), Actions::kDuplicateItem),
                   item(QStringLiteral("Remove %1...").arg(itemsName), Actions::kRemoveItem),
                   separator, item(QStringLiteral("Select All"), Actions::kSelectAll), separator,
                   item(QStringLiteral("Lend %1...").arg(itemName), Actions::kLoanItem),
                   item(QStringLiteral("Return %1").arg(itemName), Actions::kReturnItem), separator,
                   item(QStringLiteral("Larger Text"), Commands::kMakeTextLarger),
                   item(QStringLiteral("Smaller Text"), Commands::kMakeTextSmaller),
                   item(QStringLiteral("Default Text Size"), Commands::kMakeTextDefault)}};
    MainMenu online{
        QStringLiteral("&Online"),
        {item(QStringLiteral("Update from Ostrel..."), Actions::kUpdateItemAutomatically),
         item(QStringLiteral("Link with Ostrel..."), Actions::kLinkItems),
         item(QStringLiteral("Unlink from Ostrel"), Actions::kUnlinkItems),
         item(QStringLiteral("Link All %1...").arg(itemsName), Commands::kLinkAllItems), separator,
         item(QStringLiteral("Find Cover Image..."), Actions::kSearchImages),
         item(QStringLiteral("Upload Cover Image"), Actions::kUploadCoverSelectedItem),
         item(QStringLiteral("Submit to Ostrel..."), Actions::kSubmitToOstrel),
         item(QStringLiteral("Report Error..."), Actions::kReportErrorToOstrel),
         item(QStringLiteral("Report Missing %1...").arg(itemName), Actions::kReportMissingMovie),
         separator, item(QStringLiteral("Sync with TAV Cloud..."), Commands::kSyncWithNimbora),
         item(QStringLiteral("What is TAV Cloud?"), Commands::kOpenNimboraSite)}};
    // Pick lists, loans and sort fields can also be reached from the toolbar. toolbarActionName
    // spells editItemLookupLists, manageLoans and showSortFieldEditor as literals, so a change to
    // one of these constants has to be repeated there.
    MainMenu database{
        QStringLiteral("&Database"),
        {item(QStringLiteral("Database Totals..."), Commands::kShowDatabaseTotals), separator,
         item(QStringLiteral("Edit Pick Lists..."), Commands::kEditItemLookupLists),
         item(QStringLiteral("User Defined Fields..."), Commands::kManageUserDefinedFields),
         item(QStringLiteral("Loan Manager..."), Commands::kManageLoans), separator,
         item(QStringLiteral("Sort Fields..."), Commands::kShowSortFieldEditor),
         item(QStringLiteral("Re-number %1...").arg(itemsName), Commands::kShowReAssingIndexEditor),
         item(QStringLiteral("Rebuild Search Texts"), Commands::kRegenerateSearchStrings),
         item(QStringLiteral("Remove Unused Images"), Commands::kRemoveOrphanImages), separator,
         item(QStringLiteral("Save a Copy As..."), Commands::kSaveDocumentAs)}};
    MainMenu scanners{QStringLiteral("&Scanners"),
                      {item(QStringLiteral("Find Scanner..."), Commands::kFindScanner),
                       item(QStringLiteral("Webcam..."), Commands::kActivateWebcam)}};
    MainMenu helpMenu{
        QStringLiteral("&Help"),
        {help(QStringLiteral("%1 Vardex Manual").arg(itemName), Commands::kShowHelp, 0),
         help(QStringLiteral("Syncing with TAV Cloud"), Commands::kShowHelpManula, 54),
         help(QStringLiteral("Keyboard Shortcuts"), Commands::kShowHelp, 35), separator,
         item(QStringLiteral("Web Site"), Commands::kWebsite),
         item(QStringLiteral("Support"), Commands::kSupport), separator,
         item(QStringLiteral("About %1 Vardex").arg(itemName),
              Commands::kOrderFrontStandardAboutPanel)}};
    return {edit, online, database, scanners, helpMenu};
}

} // namespace cv::mainwindow
