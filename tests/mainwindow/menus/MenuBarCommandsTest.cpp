// The menu bar over a real database: its items follow the selected comics and carry out the item
// commands on them.

#include "document/CommandFixture.h"
#include "document/CommandWindowFakes.h"

#include "document/CloudMenuTitle.h"
#include "document/DocumentCommands.h"
#include "document/SelectionRows.h"
#include "document/UserDefaults.h"
#include "foundation/InMemorySecretStore.h"
#include "mainwindow/widgets/menus/ActionRegistry.h"
#include "mainwindow/widgets/menus/DocumentCommandRouting.h"
#include "mainwindow/widgets/menus/MainMenuBar.h"
#include "support/ui/RecordingUrlOpener.h"
#include "support/ui/ScriptedAlerts.h"

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace cv::test
{
namespace
{

namespace Actions = document::MenuActions;

// Runs the whole path from a menu item through the registry to the document commands and back: a
// command changes the comics, and the next validate() shows it in the items.
TEST(MenuBarCommands, ItemsFollowTheSelectedComicsAndActOnThem)
{
    CommandFixture db;
    ScriptedAlerts alerts;
    FakeEditSheet sheet;
    FakeOnlineWindows online;
    FakeLoanEditor loans;
    document::DocumentCommands commands(db, db, alerts, {sheet, online, loans});
    QMainWindow window;
    mainwindow::ActionRegistry registry;
    mainwindow::routeDocumentCommands(registry, commands);
    // The snapshot is taken from db.selection whenever the bar asks, so each select() below needs
    // a validate() before the items are read.
    mainwindow::MainMenuBar bar(registry, window.menuBar(),
                                [&db] { return document::selectionSnapshotOf(db.selection); });
    auto item = [&bar](const char* action) { return bar.actionFor(QString::fromLatin1(action)); };

    model::CBComic* first = db.addComic(QStringLiteral("First"), QStringLiteral("1"));
    model::CBComic* second = db.addComic(QStringLiteral("Second"));
    db.select({first});
    bar.validate();
    EXPECT_TRUE(item(Actions::kEditItem)->isEnabled());
    EXPECT_FALSE(item(Actions::kEditItems)->isEnabled());
    EXPECT_TRUE(item(Actions::kLoanItem)->isEnabled());
    EXPECT_FALSE(item(Actions::kReturnItem)->isEnabled());

    // The fixture holds the current comic apart from the selection, so it is set by hand before
    // lending.
    db.current = first;
    item(Actions::kLoanItem)->trigger();
    // The selection is not set again after lending; a fresh snapshot alone makes the lend and
    // return items swap states.
    bar.validate();
    EXPECT_FALSE(item(Actions::kLoanItem)->isEnabled());
    EXPECT_TRUE(item(Actions::kReturnItem)->isEnabled());

    db.select({first, second});
    bar.validate();
    EXPECT_FALSE(item(Actions::kEditItem)->isEnabled());
    EXPECT_TRUE(item(Actions::kEditItems)->isEnabled());
    item(Actions::kRemoveItem)->trigger();
    // The list is empty only if both selected comics went, not just the current one.
    EXPECT_TRUE(db.allItems().empty());
}

TEST(MenuBarCommands, HelpItemsOpenTheirPagesOnTheSetSite)
{
    document::UserDefaults defaults{QString()};
    // The expected addresses below all start with this value, so it is set before any page is
    // opened.
    defaults.setValue(QString::fromLatin1(document::WebSiteKeys::kMakerSite),
                      QStringLiteral("https://maker.example"));
    RecordingUrlOpener opener;
    const document::WebPages pages(defaults, opener);
    InMemorySecretStore secrets;
    // Routing takes a title, but none of the items in this layout opens the cloud site, so an
    // account without a name will do.
    document::CloudMenuTitle title(secrets, [] { return QString(); });
    QMainWindow window;
    mainwindow::ActionRegistry registry;
    // The three numbers end up in the website address, joined by underscores: {3, 1, 7} gives
    // from=3_1_7.
    mainwindow::routeWebCommands(registry, pages, title, {3, 1, 7});
    QList<mainwindow::MainMenu> layout = {
        {QStringLiteral("Help"),
         {mainwindow::MenuEntry::item(QStringLiteral("Export"), QStringLiteral("showHelp")),
          mainwindow::MenuEntry::item(QStringLiteral("Sync"), QStringLiteral("showHelp")),
          mainwindow::MenuEntry::item(QStringLiteral("Sync topic"),
                                      QStringLiteral("showHelpManula")),
          mainwindow::MenuEntry::item(QStringLiteral("Site"), QStringLiteral("website"))}}};
    // The tag picks the help page, so it is set before the bar is built from the layout. 39 leads
    // to the export page, 54 to the sync topic.
    layout[0].entries[0].tag = 39;
    layout[0].entries[1].tag = 54;
    layout[0].entries[2].tag = 54;
    // An empty selection callback is passed, and the items must still be enabled, since trigger()
    // does nothing on a disabled action.
    mainwindow::MainMenuBar bar(registry, window.menuBar(), {}, layout);
    for (QAction* action : bar.menus().first()->actions())
        action->trigger();
    // Four items are triggered but three pages are expected: 54 is sent under both help commands,
    // and the sync topic opens once. The list also fixes the order, which is that of the menu.
    EXPECT_EQ(opener.opened(),
              (QList<QUrl>{
                  QUrl(QStringLiteral("https://maker.example/comic/manual/export-tavcomics.html")),
                  QUrl(QStringLiteral("https://maker.example/comic/manual/mac/topic/sync-2-0")),
                  QUrl(QStringLiteral("https://maker.example/?from=3_1_7"))}));
}

} // namespace
} // namespace cv::test
