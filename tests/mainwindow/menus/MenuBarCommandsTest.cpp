// The menu bar over a real database: its items follow the selected comics and carry out the item
// commands on them.

#include "document/CommandFixture.h"
#include "document/CommandWindowFakes.h"

#include "document/DocumentCommands.h"
#include "document/SelectionRows.h"
#include "mainwindow/widgets/menus/ActionRegistry.h"
#include "mainwindow/widgets/menus/DocumentCommandRouting.h"
#include "mainwindow/widgets/menus/MainMenuBar.h"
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

    db.current = first;
    item(Actions::kLoanItem)->trigger();
    bar.validate();
    EXPECT_FALSE(item(Actions::kLoanItem)->isEnabled());
    EXPECT_TRUE(item(Actions::kReturnItem)->isEnabled());

    db.select({first, second});
    bar.validate();
    EXPECT_FALSE(item(Actions::kEditItem)->isEnabled());
    EXPECT_TRUE(item(Actions::kEditItems)->isEnabled());
    item(Actions::kRemoveItem)->trigger();
    EXPECT_TRUE(db.allItems().empty());
}

} // namespace
} // namespace cv::test
