/*
 * Checks the modal totals window twice: first through the command that opens it, then on its own
 * with no items. The command blocks inside its own event loop while the window is up, so each step
 * that looks at or closes the window is queued beforehand and runs from that loop. Two counters,
 * one in the callback that computes the rows and one in the callback that saves, show which ways
 * of closing reach which callback.
 */
#include "document/DatabaseTotals.h"
#include "document/widgets/CBDatabaseTotals.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <vector>

using namespace cv;
using namespace cv::document;
using namespace Qt::StringLiterals;

namespace
{

QList<CBKeyValuePair> sampleRows()
{
    // The expected cells follow from these two items. The count is 3 + 1 = 4, and the average
    // cover price weights each price by its count: (3 × 2.99 + 3.99) / 4 = 3.24. The 0.0 rating is
    // left out of the average, which therefore stays at 4.00 stars.
    const std::vector<TotalsItem> items{{3, 4.0, 32.0, 2.50, 3.00, 2.99},
                                        {1, 0.0, 48.0, 0.0, 0.0, 3.99}};
    return DatabaseTotals::of(items).keyValues();
}

QList<CBDatabaseTotals*> openTotalsWindows()
{
    QList<CBDatabaseTotals*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Qt also lists hidden top-level widgets, so without the visibility test a window that was
        // closed but not yet destroyed could be counted as open.
        if (auto* totals = qobject_cast<CBDatabaseTotals*>(widget); totals && totals->isVisible())
            windows.append(totals);
    }
    return windows;
}

// Runs `step` once the modal window is up, from inside its run loop.
void whenShown(std::function<void()> step)
{
    // The zero timer fires only when an event loop runs, so this must be called before the
    // blocking call that opens the window.
    QTimer::singleShot(0, qApp, [step = std::move(step)] {
        ASSERT_TRUE(QTest::qWaitFor([] { return !openTotalsWindows().isEmpty(); }, 5000));
        step();
    });
}

} // namespace

TEST(DatabaseTotalsWindow, ShowsElevenRowsAndSavesOnOK)
{
    QWidget mainWindow;
    mainWindow.resize(800, 600);
    mainWindow.show();
    int computed = 0;
    int saved = 0;
    DatabaseTotalsCommand command(
        &mainWindow,
        [&computed] {
            ++computed;
            return sampleRows();
        },
        [&saved] { ++saved; });

    // Starts as true so that the later check for false also proves that the queued step really
    // ran.
    bool secondOpened = true;
    whenShown([&] {
        CBDatabaseTotals* window = openTotalsWindows().first();
        QTableWidget* table = window->mainTableView();
        EXPECT_EQ(table->rowCount(), 11);
        EXPECT_EQ(table->columnCount(), 2);
        EXPECT_EQ(table->item(0, 0)->text(), u"Number of Comics"_s);
        EXPECT_EQ(table->item(0, 1)->text(), u"4"_s);
        EXPECT_EQ(table->item(2, 1)->text(), u"4.00 Stars"_s);
        EXPECT_EQ(table->item(10, 0)->text(), u"Average Cover Price"_s);
        EXPECT_EQ(table->item(10, 1)->text(), u"3.24"_s);

        if (const QString folder = qEnvironmentVariable("CV_SCREENSHOT_DIR"); !folder.isEmpty()) {
            // Pending paint events are handled first, so that the grab shows the drawn table.
            QApplication::processEvents();
            const QRect frame = window->frameGeometry();
            window->screen()
                ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                .save(QDir(folder).filePath(u"database-totals.png"_s));
        }

        // A second command while the window is open does nothing, not even the computing.
        secondOpened = command.showDatabaseTotals();
        EXPECT_EQ(openTotalsWindows().size(), 1);
        EXPECT_EQ(computed, 1);

        // The click on OK ends the modal loop, which lets the outer showDatabaseTotals() return
        // true.
        QTest::mouseClick(window->findChild<QPushButton*>(u"mainOKButton"_s), Qt::LeftButton);
    });
    EXPECT_TRUE(command.showDatabaseTotals());
    EXPECT_FALSE(secondOpened);
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(command.dbTotalsWindow(), nullptr);
    EXPECT_TRUE(openTotalsWindows().isEmpty());

    // Closed any way, the command opens a fresh window with fresh rows; closing saves nothing.
    whenShown([] { openTotalsWindows().first()->close(); });
    EXPECT_TRUE(command.showDatabaseTotals());
    EXPECT_EQ(computed, 2);
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(command.dbTotalsWindow(), nullptr);
}

TEST(DatabaseTotalsWindow, AnEmptyDatabaseShowsZeros)
{
    CBDatabaseTotals window;
    // With no items there is nothing to divide by, yet all eleven rows remain and the averages
    // read as zeros.
    window.setKeyValuePairArray(DatabaseTotals::of({}).keyValues());
    ASSERT_EQ(window.mainTableView()->rowCount(), 11);
    EXPECT_EQ(window.mainTableView()->item(4, 1)->text(), u"0.0"_s);
    EXPECT_EQ(window.mainTableView()->item(6, 1)->text(), u"0.00"_s);
}
