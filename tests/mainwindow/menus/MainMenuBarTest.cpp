/*
 * Drives the menu bar in a QMainWindow with a hand-made selection instead of a document. The bar
 * asks for the selection through a callback that takes a snapshot of the fixture's rows, and it
 * brings its items up to date on validate() or when a menu is about to show. A test that depends
 * on the selection therefore assigns rows first, causes one of those two, and only then reads the
 * items or triggers them. The registry carries a triggered item to its handler.
 */
#include "mainwindow/widgets/menus/MainMenuBar.h"

#include "document/CloudMenuTitle.h"
#include "foundation/InMemorySecretStore.h"
#include "mainwindow/widgets/menus/ActionRegistry.h"
#include "mainwindow/widgets/menus/MenuFiller.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace cv::mainwindow
{
namespace
{

using document::SelectedRow;
using document::SelectionSnapshot;
namespace Actions = document::MenuActions;

// The callback captures this and reads rows afresh at each call, so assigning rows is enough to
// change what the next update sees.
struct MenuBarFixture {
    MenuBarFixture()
        : bar(registry, window.menuBar(), [this] { return SelectionSnapshot::of(rows); })
    {
    }
    // False both for an item that is switched off and for an action the bar does not have, so a
    // true result also proves that the item exists.
    bool enabled(const char* action) const
    {
        const QAction* item = bar.actionFor(QString::fromLatin1(action));
        return item && item->isEnabled();
    }
    // Reads the action's own flag, which does not need the menu to be on screen.
    bool visible(const char* action) const
    {
        const QAction* item = bar.actionFor(QString::fromLatin1(action));
        return item && item->isVisible();
    }

    // Members are built in this order and destroyed in reverse: bar comes last because it takes
    // the registry and the window's menu bar, and its callback reads rows.
    QMainWindow window;
    ActionRegistry registry;
    QList<SelectedRow> rows;
    MainMenuBar bar;
};

TEST(MainMenuBar, ItemsFollowTheSelection)
{
    // No validate() call here: the bar must match the empty selection as soon as it is built.
    MenuBarFixture f;
    // Nothing selected: item commands are off, the others stay on.
    EXPECT_FALSE(f.enabled(Actions::kEditItem));
    EXPECT_FALSE(f.enabled(Actions::kRemoveItem));
    EXPECT_TRUE(f.enabled(MainMenuCommands::kShowDatabaseTotals));

    struct Case {
        const char* label;
        QList<SelectedRow> rows;
        QStringList enabledActions;
        QStringList disabledActions;
    };
    // "123" counts as linked, so unlinking is on and linking is off. "0" and no number at all
    // count as unlinked, so the second case offers linking. With two comics of which one is lent,
    // neither lending nor returning is offered.
    const Case cases[] = {
        {"one linked comic",
         {SelectedRow::item(QStringLiteral("123"))},
         {Actions::kEditItem, Actions::kDuplicateItem, Actions::kLoanItem, Actions::kUnlinkItems,
          Actions::kSubmitToOstrel},
         {Actions::kEditItems, Actions::kReturnItem, Actions::kLinkItems}},
        {"two comics, one lent",
         {SelectedRow::item(QStringLiteral("0"), true, true), SelectedRow::item(std::nullopt)},
         {Actions::kEditItems, Actions::kRemoveItem, Actions::kLinkItems, Actions::kSubmitToOstrel},
         {Actions::kEditItem, Actions::kDuplicateItem, Actions::kLoanItem, Actions::kReturnItem}},
        {"a folder row",
         {SelectedRow::folder()},
         {Actions::kSelectAll},
         {Actions::kEditItem, Actions::kRemoveItem, Actions::kUpdateItemAutomatically}},
    };
    for (const Case& c : cases) {
        f.rows = c.rows;
        // One bar runs through all cases, so this must also undo the previous case: kEditItem goes
        // from on to off between the first and the second.
        f.bar.validate();
        for (const QString& action : c.enabledActions)
            EXPECT_TRUE(f.enabled(action.toLatin1().constData()))
                << c.label << " " << action.toStdString();
        for (const QString& action : c.disabledActions)
            EXPECT_FALSE(f.enabled(action.toLatin1().constData()))
                << c.label << " " << action.toStdString();
    }
}

TEST(MainMenuBar, ReportItemsShowForTheirLinkStateWhenTheMenuOpens)
{
    MenuBarFixture f;
    QMenu* online = f.bar.menu(QStringLiteral("Online"));
    ASSERT_NE(online, nullptr);

    f.rows = {SelectedRow::item(QStringLiteral("77"))};
    // Emitting the signal by hand does what opening the menu would, without a popup. There is no
    // validate() call, so the change can only come from this signal.
    emit online->aboutToShow();
    EXPECT_TRUE(f.visible(Actions::kReportErrorToOstrel));
    EXPECT_FALSE(f.visible(Actions::kReportMissingMovie));

    f.rows = {SelectedRow::item(QStringLiteral("0"))};
    emit online->aboutToShow();
    EXPECT_FALSE(f.visible(Actions::kReportErrorToOstrel));
    EXPECT_TRUE(f.visible(Actions::kReportMissingMovie));
}

TEST(MainMenuBar, ItemsSendTheirCommandsWithTheirTags)
{
    MenuBarFixture f;
    QStringList sent;
    QList<int> tags;
    for (const char* name : {Actions::kEditItem, MainMenuCommands::kShowHelpManula}) {
        // name is captured by value because the loop variable is gone when the handler runs; sent
        // and tags outlive both triggers.
        f.registry.setHandler(QString::fromLatin1(name), [&sent, &tags, name](QAction* sender) {
            sent << QString::fromLatin1(name);
            tags << menuItemTag(sender);
        });
    }
    // A disabled QAction ignores trigger(), so the edit item needs one selected row and a
    // validation before it can send anything.
    f.rows = {SelectedRow::item(QStringLiteral("1"))};
    f.bar.validate();
    f.bar.actionFor(QString::fromLatin1(Actions::kEditItem))->trigger();
    f.bar.actionFor(QString::fromLatin1(MainMenuCommands::kShowHelpManula))->trigger();
    EXPECT_EQ(sent, (QStringList{QStringLiteral("editItem"), QStringLiteral("showHelpManula")}));
    // The tag is read from the sender, which lets one command serve several items.
    EXPECT_EQ(tags, (QList<int>{0, 54}));
    EXPECT_EQ(f.window.menuBar()->actions().size(), 5); // Edit, Online, Database, Scanners, Help
}

TEST(MainMenuBar, CloudItemTakesTheTitleOfTheKnownAccount)
{
    MenuBarFixture f;
    InMemorySecretStore secrets;
    // Stored before the title is made, under the same account name the callback returns, so a
    // refresh that starts at once can find it.
    secrets.writeSecret(
        document::CloudMenuTitle::keychainServiceName(QStringLiteral("Comic Vardex")),
        QStringLiteral("reader"), QStringLiteral("secret"));
    document::CloudMenuTitle title(secrets, [] { return QStringLiteral("reader"); });
    f.bar.followCloudMenuTitle(&title);
    QAction* item = f.bar.actionFor(QString::fromLatin1(MainMenuCommands::kOpenNimboraSite));
    ASSERT_NE(item, nullptr);
    QSignalSpy refreshed(&title, &document::CloudMenuTitle::refreshed);
    // The refresh may have ended already, and waiting for a signal sent earlier would run into the
    // timeout.
    if (title.isRefreshing()) {
        ASSERT_TRUE(refreshed.wait(5000));
    }
    EXPECT_EQ(item->text(), QStringLiteral("View My Collection"));
}

// Under a real display with CV_SCREENSHOT_DIR set: a small window with one comic selected and its
// Edit menu open, captured for a person to look at.
TEST(MainMenuBar, EditMenuScreenshot)
{
    const QString folder = qEnvironmentVariable("CV_SCREENSHOT_DIR");
    if (folder.isEmpty() || QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "no display to capture";
    MenuBarFixture f;
    f.window.setWindowTitle(QStringLiteral("Collection.vdxp"));
    auto* list = new QTableWidget(3, 3, &f.window);
    list->setHorizontalHeaderLabels(
        {QStringLiteral("Series"), QStringLiteral("Issue"), QStringLiteral("Title")});
    const char* rows[][3] = {{"Amazing Tales", "1", "The Beginning"},
                             {"Amazing Tales", "2", "The Return"},
                             {"Night Patrol", "14", "Rooftops"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            list->setItem(r, c, new QTableWidgetItem(QString::fromLatin1(rows[r][c])));
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->selectRow(1);
    f.window.setCentralWidget(list);
    f.window.setGeometry(100, 100, 640, 360);
    // The table is only there for the picture. The menu reads rows, so a single comic has to be
    // set in both places.
    f.rows = {SelectedRow::item(QStringLiteral("4021"))};
    f.window.show();
    QTest::qWait(300);

    QMenu* edit = f.bar.menu(QStringLiteral("Edit"));
    // actionGeometry answers in menu bar coordinates while popup expects global ones, hence the
    // mapping that opens the menu right under its title.
    const QRect title = f.window.menuBar()->actionGeometry(edit->menuAction());
    edit->popup(f.window.menuBar()->mapToGlobal(title.bottomLeft()));
    QTest::qWait(500);
    const QString path = QDir(folder).filePath(QStringLiteral("edit-menu-one-comic.png"));
    // A nonzero result covers both a failed capture and a program that could not be started; Qt
    // then grabs the screen itself.
    if (QProcess::execute(QStringLiteral("import"),
                          {QStringLiteral("-window"), QStringLiteral("root"), path}) != 0)
        f.window.screen()->grabWindow(0).save(path);
    // Nothing called validate() here; popup() emitted aboutToShow, which updated the items.
    EXPECT_TRUE(f.enabled(document::MenuActions::kEditItem));
    EXPECT_FALSE(f.enabled(document::MenuActions::kEditItems));
    edit->close();
}

} // namespace
} // namespace cv::mainwindow
