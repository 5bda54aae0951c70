/*
 * Drives a StartWindow whose commands are small recording callbacks: each appends a word or a path
 * to one list, which then tells what ran and in which order. The File menu's titles are read
 * first, then its recent submenu, then two entries are triggered, and last the window is closed to
 * count its quit signal.
 */
#include "app/lifecycle/StartWindow.h"
#include "app/commands/FileMenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace cv::app
{
namespace
{

// Leaves separators out, so expected lists name real entries alone; positions taken straight from
// actions() still count separators.
QStringList titles(const QList<QAction*>& actions)
{
    QStringList list;
    for (const QAction* action : actions)
        if (!action->isSeparator())
            list.append(action->text());
    return list;
}

TEST(StartWindowTest, OffersTheFileCommandsAndQuitsWhenClosed)
{
    QStringList ran;
    QStringList recent{QStringLiteral("/data/A.vdxp")};
    const FileCommands commands{
        [&] { ran.append(QStringLiteral("new")); },
        [&] { ran.append(QStringLiteral("open")); },
        [&](const QString& path) { ran.append(path); },
        [&] { return recent; },
        [&] { recent.clear(); },
        nullptr,
        [&] { ran.append(QStringLiteral("quit")); },
    };
    StartWindow window(commands);
    QMenu* file = window.menuBar()->actions().first()->menu();
    ASSERT_TRUE(file);
    EXPECT_EQ(titles(file->actions()),
              (QStringList{QStringLiteral("&New Collection…"), QStringLiteral("&Open Collection…"),
                           QStringLiteral("Open &Recent"), QStringLiteral("&Quit")}));

    QMenu* recentMenu = file->actions().at(2)->menu();
    // The submenu is not popped up here, so the signal that precedes showing is sent by hand
    // before its entries are read. "/data/A.vdxp" is then listed as "A".
    emit recentMenu->aboutToShow();
    EXPECT_EQ(titles(recentMenu->actions()),
              (QStringList{QStringLiteral("A"), QStringLiteral("Clear Menu")}));
    recentMenu->actions().first()->trigger();
    file->actions().first()->trigger();
    // The commands run once the menu's event has been handled, in the order chosen.
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran.size() == 2; }));
    EXPECT_EQ(ran, (QStringList{QStringLiteral("/data/A.vdxp"), QStringLiteral("new")}));

    QSignalSpy quit(&window, &StartWindow::quitRequested);
    window.show();
    window.close();
    EXPECT_EQ(quit.count(), 1);
}

} // namespace
} // namespace cv::app
