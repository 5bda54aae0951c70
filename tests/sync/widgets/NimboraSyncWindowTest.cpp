// The older sync window through its real widgets: the account row and the buttons the state
// enables, the review sheet's boxes, labels and rows, and an upload carried out by clicks.

#include "sync/OlderSyncControllerFixture.h"

#include "sync/CBNimboraSyncItemBase.h"
#include "sync/widgets/NimboraSyncWindow.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

using namespace cv;
using namespace cv::sync;
using namespace cv::test;

namespace
{

// Drives the window with clicks and compares what it shows with the controller's state and the
// fake server's contents. Both tests start from twoSides(), which gives a review one row of each
// kind.
class NimboraSyncWindowTest : public OlderSyncControllerFixture
{
protected:
    // On upload the cloud-only "plain" is a Remove, "local" an Add, and "shared", whose cloud
    // title differs, an Update. On download Remove and Add change places.
    void twoSides()
    {
        model::CBComic* shared = newComic(u"shared"_s, u"Shared"_s);
        setSeries(*shared, u"Batman"_s, 3);
        shared->setIssueNumber(1);
        // Taken after the series and issue number are set, so that the replaced title is the only
        // difference between the two sides.
        QString record = recordOf(*shared);
        server.addRecord(record.replace(u"<title>Shared</title>"_s, u"<title>Cloud</title>"_s));
        model::CBComic* local = newComic(u"local"_s, u"Local only"_s);
        setSeries(*local, u"Superman"_s, 4);
        local->setIssueNumber(7);
        ASSERT_TRUE(main().save());
        server.addRecord(cloudOnlyRecord(u"plain"_s, u"Plain"_s));
    }
    QPushButton* button(QWidget& parent, const char* name)
    {
        // Searches by object name at any depth below parent and gives null when nothing matches.
        // Callers that use the result at once rely on the name being right.
        return parent.findChild<QPushButton*>(QString::fromLatin1(name));
    }
    // Saves a picture of the window and its open sheet when CV_SHOT_DIR names a folder.
    static void shoot(QWidget& window, QWidget* sheet, const QString& name)
    {
        const QString folder = qEnvironmentVariable("CV_SHOT_DIR");
        if (folder.isEmpty())
            return;
        // Pending layout and paint events are handled first, so that the pictures show the window
        // as it now stands.
        QCoreApplication::processEvents();
        window.grab().save(folder + u"/"_s + name + u"-window.png"_s);
        if (sheet)
            sheet->grab().save(folder + u"/"_s + name + u"-sheet.png"_s);
    }
};

TEST_F(NimboraSyncWindowTest, ReviewAndUploadByClicks)
{
    twoSides();
    auto controller = makeController();
    NimboraSyncWindow window(*controller);
    window.show();
    QPushButton* up = button(window, "syncUp");
    QPushButton* down = button(window, "syncDown");
    ASSERT_TRUE(up && down);
    EXPECT_TRUE(up->isEnabled());
    EXPECT_FALSE(down->isEnabled()) << "downloading before any upload";
    EXPECT_EQ(window.findChild<QLabel*>(u"userName"_s)->text(), u"kim"_s);

    up->click();
    // The fetch needs the event loop; the review sheet appearing marks its end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.changesPanel()->isVisible(); }, 20'000));
    EXPECT_FALSE(up->isEnabled()) << "a second fetch while reviewing";
    QTableView* table = window.actionsTable();
    EXPECT_EQ(table->model()->rowCount(), 3);
    EXPECT_EQ(window.countLabel(kNimboraRemove)->text(), u"1 out of 1"_s);
    EXPECT_EQ(window.countLabel(kNimboraAdd)->text(), u"1 out of 1"_s);
    EXPECT_EQ(window.countLabel(kNimboraUpdate)->text(), u"1 out of 1"_s);
    EXPECT_TRUE(window.categoryBox(kNimboraRemove)->isChecked());
    shoot(window, window.changesPanel(), u"older-sync-upload-review"_s);

    // The Remove box turned off unticks its row; clicking the row ticks it again.
    window.categoryBox(kNimboraRemove)->click();
    EXPECT_EQ(window.countLabel(kNimboraRemove)->text(), u"0 out of 1"_s);
    table->selectRow(0);
    // The click lands on column 3, not on the tick in column 0, so it is the click on the row that
    // ticks it. visualRect() gives viewport coordinates, which is why the viewport receives the
    // event.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(table->model()->index(0, 3)).center());
    EXPECT_EQ(window.countLabel(kNimboraRemove)->text(), u"1 out of 1"_s);

    // The alert comes up in the course of the upload, so its answer must be in place before the
    // button is clicked.
    alerts.answers = {0};
    button(*window.changesPanel(), "startUploadOrDownload")->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Idle alone is not enough: the progress panel must also be gone before the window is
            // checked.
            return controller->state() == NimboraSyncController::State::Idle &&
                   !window.progressPanel()->isVisible();
        },
        20'000));
    EXPECT_FALSE(window.changesPanel()->isVisible());
    EXPECT_EQ(alerts.shown.value(0).informativeText, u"Changes processed successfully."_s);
    QStringList hashes = server.hashes();
    hashes.sort();
    // The Remove took "plain" off the server and the Add brought "local".
    EXPECT_EQ(hashes, (QStringList{u"local"_s, u"shared"_s}));
    EXPECT_TRUE(down->isEnabled()) << "downloading once uploaded";
}

TEST_F(NimboraSyncWindowTest, DownloadReviewShowsDestructiveBoxesOff)
{
    twoSides();
    // Stands for an earlier upload. Without it the download button is disabled, and click() on a
    // disabled button does nothing.
    document.application.insert(u"kNimboraRevisionNumber"_s, 1);
    auto controller = makeController();
    NimboraSyncWindow window(*controller);
    window.show();
    button(window, "syncDown")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.changesPanel()->isVisible(); }, 20'000));
    EXPECT_FALSE(window.categoryBox(kNimboraRemove)->isChecked());
    EXPECT_FALSE(window.categoryBox(kNimboraUpdate)->isChecked());
    EXPECT_TRUE(window.categoryBox(kNimboraAdd)->isChecked());
    EXPECT_EQ(window.countLabel(kNimboraRemove)->text(), u"0 out of 1"_s);
    EXPECT_EQ(window.countLabel(kNimboraUpdate)->text(), u"0 out of 1"_s);
    EXPECT_EQ(button(*window.changesPanel(), "startUploadOrDownload")->text(),
              u"Download From TAV Cloud"_s);
    for (int row = 0; row < 3; ++row) {
        const QModelIndex tick = window.actionsTable()->model()->index(row, 0);
        const QString type = window.actionsTable()->model()->index(row, 2).data().toString();
        // The comparison works in both directions: an Add row must be ticked, and a Remove or
        // Update row must not be.
        EXPECT_EQ(tick.data(Qt::CheckStateRole).toInt() == Qt::Checked, type == u"Add"_s)
            << type.toStdString();
    }
    shoot(window, window.changesPanel(), u"older-sync-download-review"_s);
    // Dismissing the sheet must bring the controller back to Idle at once, without a turn of the
    // event loop.
    window.changesPanel()->reject();
    EXPECT_EQ(controller->state(), NimboraSyncController::State::Idle);
}

} // namespace
