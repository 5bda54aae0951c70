// Disabled tours of the cover search and submission windows for screenshots under a real
// display: with CV_SHOT_DIR set each captures the screen there once its window shows its
// content; CV_FAKE_ONLINE_URL points them at a standalone fake server.

#include "online/OnlineFixture.h"

#include "online/SearchImagesController.h"
#include "online/SubmitController.h"
#include "online/widgets/SearchImagesWindow.h"
#include "online/widgets/SubmitProgressWindow.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QListView>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

namespace cv::test
{
namespace
{

class WindowTourTest : public OnlineFixture
{
protected:
    void SetUp() override
    {
        OnlineFixture::SetUp();
        const QByteArray external = qgetenv("CV_FAKE_ONLINE_URL");
        const QString host = external.isEmpty() ? server.baseUrl() : QString::fromUtf8(external);
        settings.queryHostValue = settings.xmlHostValue = settings.webHostValue = host;
    }

    static void shoot(const QString& name)
    {
        QTest::qWait(600);
        const QString folder = qEnvironmentVariable("CV_SHOT_DIR");
        if (!folder.isEmpty())
            QProcess::execute(u"import"_s, {u"-window"_s, u"root"_s, folder + u'/' + name});
    }
};

TEST_F(WindowTourTest, DISABLED_CoverSearch)
{
    SearchImagesController controller(environment);
    controller.setKeywords({{u"series"_s, u"Night Owl"_s}, {u"issue"_s, u"1"_s}});
    SearchImagesWindow window(controller);
    window.load(true);
    window.show();
    auto* list = window.findChild<QListView*>(u"thumbnails"_s);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const int rows = list->model()->rowCount();
            return rows > 0 && !list->model()
                                    ->index(rows - 1, 0)
                                    .data(Qt::DecorationRole)
                                    .value<QIcon>()
                                    .isNull();
        },
        10000));
    shoot(u"cover-search.png"_s);
}

TEST_F(WindowTourTest, DISABLED_Submission)
{
    SubmitController controller(environment);
    controller.setCollectibles({{u"Night Owl #1"_s, u"<comic/>"_s, {}, {}},
                                {u"Night Owl #2"_s, u"<comic/>"_s, {}, {}},
                                {u"Night Owl #3"_s, u"<comic/>"_s, {}, {}}});
    SubmitProgressWindow window(controller);
    window.show();
    // A standalone fake is started with "--delay 1500" for this.
    server.addFault({FakeFault::None, 1500, u"/xml/comics/submit.php"_s});
    controller.submitCollectibles();
    QTest::qWait(1800);
    shoot(u"submission.png"_s);
}

} // namespace
} // namespace cv::test
