// The status bar, the search field and the sync item through real widgets, offscreen.

#include "StatusLineFixture.h"

#include "mainwindow/status/StatusLineKeys.h"
#include "mainwindow/widgets/status/StatusBarView.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace cv::mainwindow
{
namespace
{

using namespace std::chrono_literals;

// The fixture is a base class, so the controller is built before the window and its widgets and
// destroyed after them. The widgets bound to it never outlive it.
class StatusBarViewTest : public ::testing::Test, protected test::StatusLineFixture
{
protected:
    StatusBarViewTest()
    {
        auto* toolbar = window.addToolBar(QStringLiteral("Main"));
        sync = toolbar->addAction(QStringLiteral("Sync"));
        bindSyncStatusAction(*sync, controller);
        search = new QLineEdit;
        search->setPlaceholderText(QStringLiteral("Search"));
        search->setMaximumWidth(220);
        bindSearchField(*search, controller);
        // The toolbar takes ownership of the field, as the status bar does of the view, so the raw
        // pointers are not deleted here.
        toolbar->addWidget(search);
        view = new StatusBarView(controller);
        window.statusBar()->addWidget(view, 1);
        window.setCentralWidget(new QWidget);
        window.resize(640, 360);
        window.show();
        QApplication::processEvents();
    }

    QMainWindow window;
    QAction* sync = nullptr;
    QLineEdit* search = nullptr;
    StatusBarView* view = nullptr;
};

TEST_F(StatusBarViewTest, RendersCountsSpinnerSyncAndForwardsTyping)
{
    source.total = 3;
    source.selected = 1;
    source.shown = 3;
    controller.updateBottomTextField();
    // The noun "Comics" comes from the counting source; the numbers are total, selected and shown.
    EXPECT_EQ(view->textLabel()->text(), QStringLiteral("Total: 3 Comics      Selected: 1 of 3"));

    EXPECT_TRUE(view->spinner()->isHidden());
    // Two starts and one stop leave one user, so the spinner must still show; the next stop brings
    // the count to zero.
    controller.startLoadingSpinner();
    controller.startLoadingSpinner();
    controller.stopLoadingSpinner();
    EXPECT_TRUE(view->spinner()->isVisible()) << "one user still runs";
    controller.stopLoadingSpinner();
    EXPECT_TRUE(view->spinner()->isHidden());

    EXPECT_EQ(sync->toolTip(), QString::fromLatin1(StatusLineController::kNoChangesToolTip));
    // The new deletion is not seen until a notice arrives. The object 1 asks for a recount, which
    // then finds it.
    side.deletedItems = 1;
    notifications.post(QString::fromLatin1(StatusLineKeys::kDetermineSyncStatus), nullptr,
                       {{QStringLiteral("object"), 1}});
    EXPECT_EQ(sync->toolTip(), QString::fromLatin1(StatusLineController::kChangesWaitingToolTip));
    EXPECT_FALSE(sync->icon().isNull());

    search->setFocus();
    // Each typed letter reaches the controller as a change of text: "B", then "Ba". The clock is
    // manual, so no time passes between them.
    QTest::keyClicks(search, QStringLiteral("Ba"));
    EXPECT_EQ(controller.currentSearchString(), QStringLiteral("Ba"));
    scheduler.advance(1s);
    EXPECT_EQ(source.reloads, 1) << "two keystrokes, one search";
    // Emptying the field also waits for the pause; after it the stored search text is removed, not
    // kept as an empty string.
    search->clear();
    scheduler.advance(1s);
    EXPECT_FALSE(
        preferences.applicationPreferenceForKey(QString::fromLatin1(StatusLineKeys::kSearchString))
            .isValid());
}

// Saves what a user sees: run with CV_SCREENSHOT_DIR set (and, under a real display,
// CV_SCREENSHOT_HOLD_MS to keep the window up for a screen grab).
TEST_F(StatusBarViewTest, Screenshot)
{
    const QString folder = qEnvironmentVariable("CV_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "CV_SCREENSHOT_DIR not set";
    window.setWindowTitle(QStringLiteral("Status line"));
    source.total = 3;
    source.selected = 1;
    source.shown = 3;
    controller.updateBottomTextField();
    side.deletedItems = 2;
    notifications.post(QString::fromLatin1(StatusLineKeys::kDetermineSyncStatus), nullptr,
                       {{QStringLiteral("object"), 1}});
    // The manual clock is not advanced in this test, so the typed text shows in the field but its
    // search does not run.
    search->setText(QStringLiteral("Bat"));
    controller.startLoadingSpinner();
    // Waits in real time, so that the window can repaint with the spinner running before it is
    // grabbed.
    QTest::qWait(200);
    ASSERT_TRUE(window.grab().save(QDir(folder).filePath(QStringLiteral("statusline.png"))));
    // An unset variable reads as 0, so the test then ends without holding the window.
    QTest::qWait(qEnvironmentVariableIntValue("CV_SCREENSHOT_HOLD_MS"));
}

} // namespace
} // namespace cv::mainwindow
