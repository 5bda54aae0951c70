// The cover image search window and the submission progress window through real widgets,
// offscreen, against the fake server.

#include "online/OnlineFixture.h"

#include "online/SearchImagesController.h"
#include "online/SubmitController.h"
#include "online/widgets/CropImageView.h"
#include "online/widgets/SearchImagesWindow.h"
#include "online/widgets/SubmitProgressWindow.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

namespace cv::test
{
namespace
{

// Drives the two windows with simulated clicks and drags and checks what comes out: controller
// state, the picture file written, the alert shown and the requests received. SetUp points the
// host settings at the fake server; each test then builds a controller and a window on top of it
// and starts the load or the submission. Replies arrive through the event loop, so tests wait up
// to ten seconds for a condition before checking results. Canned replies and delays have to be set
// before the work starts.
class OnlineWindowsTest : public OnlineFixture
{
protected:
    void SetUp() override
    {
        OnlineFixture::SetUp();
        settings.xmlHostValue = server.baseUrl();
        settings.webHostValue = server.baseUrl();
    }

    // Looks a widget up by object name. A missing one records a failure with that name and still
    // returns null, because the ASSERT macros return void and cannot be used in a function that
    // returns a value.
    template <typename T>
    static T* child(QWidget& window, const char* name)
    {
        T* found = window.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Runs the event loop until the state is not Loading. A failed picture also ends the wait with
    // true, so callers check the state themselves. A state that is not Loading yet returns at
    // once, so tests wait for the search first.
    static bool waitForPicture(const SearchImagesController& controller)
    {
        return QTest::qWaitFor(
            [&] {
                return controller.pictureState() != SearchImagesController::PictureState::Loading;
            },
            10000);
    }
};

TEST_F(OnlineWindowsTest, CropThenUseWritesAJpegOfTheCroppedSize)
{
    SearchImagesController controller(environment);
    controller.setKeywords({{QStringLiteral("series"), QStringLiteral("Night Owl")},
                            {QStringLiteral("issue"), QStringLiteral("1")}});
    SearchImagesWindow window(controller);
    window.load(true);
    window.show();

    auto* list = child<QListView>(window, "thumbnails");
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount() == 3; }, 10000));
    ASSERT_TRUE(waitForPicture(controller));
    auto* use = child<QPushButton>(window, "useButton");
    EXPECT_TRUE(use->isEnabled());
    EXPECT_EQ(list->currentIndex().row(), 0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !list->model()->index(2, 0).data(Qt::DecorationRole).value<QIcon>().isNull() &&
                   !controller.thumbnail(2).isNull();
        },
        10000));

    // Turning a keyword off takes it out of the search field.
    auto* field = child<QLineEdit>(window, "searchField");
    EXPECT_EQ(field->text(), QStringLiteral("night owl 1 "));
    const QList<QCheckBox*> boxes = window.findChildren<QCheckBox*>();
    ASSERT_EQ(boxes.size(), 2);
    // The click goes 6 pixels in from the left edge, onto the box itself, as the middle of a
    // widget stretched by its layout can lie outside the clickable part.
    QTest::mouseClick(boxes.at(1), Qt::LeftButton, {}, QPoint(6, boxes.at(1)->height() / 2));
    EXPECT_EQ(field->text(), QStringLiteral("night owl"));

    auto* view = child<CropImageView>(window, "imageView");
    QCoreApplication::processEvents();
    const QRect shown = view->imageRect();
    ASSERT_FALSE(shown.isEmpty());
    // The drag runs from one quarter to three quarters of the shown picture, so it selects half of
    // each side. The selection is in image pixels, whatever the scale on screen: 24 by 36
    // corresponds to a 48 by 72 picture, with one pixel allowed for rounding.
    const QPoint from = shown.topLeft() + QPoint(shown.width() / 4, shown.height() / 4);
    const QPoint to = shown.topLeft() + QPoint(shown.width() * 3 / 4, shown.height() * 3 / 4);
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    QTest::mouseMove(view, to);
    QTest::mouseRelease(view, Qt::LeftButton, {}, to);
    // Copied now, since cropping empties the view's selection and the size is compared again with
    // the cropped image and the written file.
    const QRect selection = view->selection();
    ASSERT_FALSE(selection.isEmpty());
    EXPECT_NEAR(selection.width(), 24, 1);
    EXPECT_NEAR(selection.height(), 36, 1);

    QTest::mouseClick(child<QPushButton>(window, "cropButton"), Qt::LeftButton);
    EXPECT_EQ(view->image().size(), selection.size());
    EXPECT_TRUE(view->selection().isEmpty());
    QTest::mouseClick(use, Qt::LeftButton);

    EXPECT_EQ(window.result(), CBWindowController::kCommitted);
    ASSERT_FALSE(controller.filePath().isEmpty());
    QImageReader written(controller.filePath());
    EXPECT_EQ(written.format(), QByteArray("jpeg"));
    EXPECT_EQ(written.size(), selection.size());
}

TEST_F(OnlineWindowsTest, PictureThatFailedCannotBeUsed)
{
    // The search itself still yields one row; it is the full picture's address that leads nowhere,
    // so the failure comes from the picture load.
    server.setReply(QStringLiteral("/findcover_v2.php"),
                    QStringLiteral("<data><images><image><thumb>{{base}}/images/t.png</thumb>"
                                   "<url>{{base}}/missing.png</url></image></images></data>"));
    SearchImagesController controller(environment);
    SearchImagesWindow window(controller);
    window.load(true);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.isSearching(); }, 10000));
    ASSERT_TRUE(waitForPicture(controller));
    EXPECT_EQ(controller.pictureState(), SearchImagesController::PictureState::Failed);
    EXPECT_FALSE(child<QPushButton>(window, "useButton")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(window, "cropButton")->isEnabled());
    EXPECT_EQ(child<CropImageView>(window, "imageView")->placeholderText(),
              QStringLiteral("The picture could not be loaded."));
    // A double click on the thumbnail does not use it either.
    auto* list = child<QListView>(window, "thumbnails");
    // visualRect gives viewport coordinates, so the double click has to go to the viewport and not
    // to the list.
    const QRect cell = list->visualRect(list->model()->index(0, 0));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(controller.filePath().isEmpty());
    EXPECT_TRUE(window.isVisible());
}

TEST_F(OnlineWindowsTest, EmptyReplyShowsNoImagesFound)
{
    server.setReply(QStringLiteral("/findcover_v2.php"), QStringLiteral("<data/>"));
    SearchImagesController controller(environment);
    SearchImagesWindow window(controller);
    window.load(true);
    window.show();
    auto* label = child<QLabel>(window, "bottomLabel");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return label->text() == QStringLiteral("No images found"); }, 10000));
    EXPECT_EQ(child<QPushButton>(window, "searchButton")->text(), QStringLiteral("Search"));
}

TEST_F(OnlineWindowsTest, CancelInTheSubmissionWindowStopsAfterTheCurrentItem)
{
    SubmitController controller(environment);
    controller.setCollectibles({{QStringLiteral("One"), QStringLiteral("<comic/>"), {}, {}},
                                {QStringLiteral("Two"), QStringLiteral("<comic/>"), {}, {}},
                                {QStringLiteral("Three"), QStringLiteral("<comic/>"), {}, {}}});
    SubmitProgressWindow window(controller);
    window.show();
    auto* cancel = child<QPushButton>(window, "cancelButton");
    auto* message = child<QLabel>(window, "progressMessage");
    // The first answer is slow; the window stays responsive and takes the click meanwhile.
    server.addFault({FakeFault::None, 300, QStringLiteral("/xml/comics/submit.php"), 1});
    // Connected before the submission starts, so the first request is not missed. The click lands
    // while that request is still unanswered, with item One on display.
    QObject::connect(&server, &FakeOnlineServer::requestReceived, cancel, [&] {
        EXPECT_EQ(message->text(), QStringLiteral("Submitting: One"));
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    controller.submitCollectibles();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 10000));

    // Cancelling still closes the window as committed: item One was finished and is reported in
    // the alert, while Two and Three were never sent.
    EXPECT_EQ(window.result(), CBWindowController::kCommitted);
    EXPECT_EQ(server.requests().size(), 1);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown.first().informativeText,
              QStringLiteral("1 item submitted successfully."));
}

} // namespace
} // namespace cv::test
