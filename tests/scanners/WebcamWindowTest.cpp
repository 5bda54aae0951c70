// The webcam window through its real widgets (offscreen) over fake cameras: no camera, choosing
// cameras, the advanced panel and closing.

#include "scanners/WebcamController.h"
#include "scanners/widgets/CBWebcamScannerController.h"
#include "support/ui/ManualScheduler.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace cv::scanners
{
namespace
{

using namespace Qt::StringLiterals;

// Number of sessions alive at this moment. It is kept outside the sessions, in FakeCameras, so
// that a test can still read it after a session has been destroyed.
struct Live {
    int sessions = 0;
};

// A session that records calls instead of touching a camera. Inputs and outputs are plain counts
// that a test reads back. Inputs are never reset, so a second addInput() on the same session would
// show as 2.
class FakeSession final : public CaptureSession
{
public:
    explicit FakeSession(Live& live)
        : m_live(live)
    {
        // Paired with the decrement in the destructor. If a camera change left the old session
        // alive beside the new one, the count would read 2 instead of 1.
        ++m_live.sessions;
    }
    ~FakeSession() override { --m_live.sessions; }
    bool selectLastFormat(QString*) override { return true; }
    bool addInput(QString*) override
    {
        ++inputs;
        return true;
    }
    void addVideoDataOutput() override { ++outputs; }
    void addStillImageOutput() override { ++outputs; }
    void start() override { running = true; }
    void stop() override { running = false; }
    void removeAllOutputs() override { outputs = 0; }
    bool isRunning() const override { return running; }
    int inputCount() const override { return inputs; }
    int outputCount() const override { return outputs; }
    QSize videoSize() const override { return {1280, 720}; }
    double maxFrameRate() const override { return 30.0; }
    QObject* previewSource() const override { return nullptr; }

    int inputs = 0;
    int outputs = 0;
    bool running = false;

private:
    // Refers to the count inside FakeCameras, so the cameras must outlive each session they
    // create. The tests declare the cameras first, which destroys them last.
    Live& m_live;
};

class FakeCameras final : public CaptureDevices
{
public:
    QStringList names;
    bool opens = true; // false: the camera is listed but cannot be opened
    Live live;
    QStringList deviceNames() const override { return names; }
    std::unique_ptr<CaptureSession> createSession(int) override
    {
        // The index is ignored, so each listed name opens the same kind of session. A null result
        // stands for a camera that cannot be opened, and no session is counted then.
        return opens ? std::make_unique<FakeSession>(live) : nullptr;
    }
};

// With no camera to show the window says so, in place of the picture and in the details, rather
// than showing a black picture of "-1 x -1" pixels at no frames a second.
TEST(WebcamWindowTest, WithoutACameraTheWindowSaysSo)
{
    // The first case has nothing to open, the second lists "Desk" but gets a null session for it.
    // Both must look the same to the user.
    const struct {
        const char* name;
        QStringList names;
        bool opens;
    } cases[] = {{"no camera attached", {}, true},
                 {"a camera that cannot be opened", {u"Desk"_s}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCameras cameras;
        cameras.names = c.names;
        cameras.opens = c.opens;
        test::ManualScheduler scheduler;
        WebcamController controller(cameras, scheduler);
        CBWebcamScannerController window(controller, {});
        // isVisible() on a child widget is true only while its window is shown too, so the label
        // could not be checked before this.
        window.show();
        EXPECT_EQ(controller.session(), nullptr);
        EXPECT_EQ(cameras.live.sessions, 0);
        EXPECT_TRUE(window.noCameraLabel()->isVisible());
        window.showAdvancedPanel();
        EXPECT_TRUE(window.infoText().startsWith(u"No camera found"_s))
            << window.infoText().toStdString();
        EXPECT_FALSE(window.infoText().contains(u"-1 x -1"_s));
        EXPECT_FALSE(window.infoText().contains(u"FPS"_s));
        window.closeButton()->click();
        EXPECT_FALSE(window.isVisible());
    }
}

TEST(WebcamWindowTest, ChoosingACameraTwiceLeavesOneSessionAndClosingStopsIt)
{
    FakeCameras cameras;
    cameras.names = {u"Front"_s, u"Desk"_s};
    test::ManualScheduler scheduler;
    WebcamController controller(cameras, scheduler);
    CBWebcamScannerController window(controller, {});
    window.show();
    ASSERT_NE(controller.session(), nullptr); // the first camera starts at once
    // "Front" is already running; "Desk" is then chosen in the box and once more directly on the
    // controller. However many sessions that opened, one may be left.
    window.devicesButton()->setCurrentIndex(1);
    controller.selectDevice(1);
    EXPECT_EQ(cameras.live.sessions, 1);
    // Fetched after the last choice, because an earlier session may be gone by now. The cast holds
    // since FakeCameras makes no other type.
    auto* session = static_cast<FakeSession*>(controller.session());
    EXPECT_EQ(session->inputCount(), 1);
    // The fake adds video and still image outputs into one number, so one of each gives 2.
    EXPECT_EQ(session->outputCount(), 2);
    EXPECT_TRUE(session->isRunning());
    EXPECT_TRUE(controller.isSnapTimerRunning());

    EXPECT_FALSE(window.noCameraLabel()->isVisible());
    window.showAdvancedPanel();
    EXPECT_TRUE(window.advancedPanel()->isVisible());
    EXPECT_TRUE(window.infoText().contains(u"Selected Webcam: Desk"_s));
    EXPECT_TRUE(window.infoText().contains(u"Video size: 1280 x 720"_s));
    EXPECT_TRUE(window.infoText().contains(u"Webcams: \n Front, Desk"_s));

    // Closing must stop the session but keep the object, since the next lines still read through
    // the pointer.
    window.closeButton()->click();
    EXPECT_FALSE(session->isRunning());
    EXPECT_EQ(session->outputCount(), 0);
    EXPECT_FALSE(window.advancedPanel()->isVisible());
    EXPECT_FALSE(controller.isSnapTimerRunning());
}

} // namespace
} // namespace cv::scanners
