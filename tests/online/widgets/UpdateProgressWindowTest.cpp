// The update progress window through its real widgets, offscreen: its lines follow the run
// against the loopback database, and Cancel stops the run after the item in flight.

#include "online/OnlineFixture.h"

#include "online/CBSearchComic.h"
#include "online/UpdateApplier.h"
#include "online/UpdateAutomaticallyController.h"
#include "online/widgets/UpdateProgressWindow.h"
#include "support/ui/ManualScheduler.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace cv::test
{
namespace
{

// Runs an update over three queued comics, presses Cancel while the first request is unanswered
// and checks that the run ends with one item updated. The applier takes the place of real work on
// the fetched details: it calls done(true) before returning, so applying adds no wait of its own.
// It casts each search to CBSearchComic unchecked, which holds because queue() creates its
// searches through that class.
class ChangingApplier final : public UpdateApplier
{
public:
    QString itemTitle(const CBSearch& search) const override
    {
        return static_cast<const CBSearchComic&>(search).issueTitle();
    }
    void applyDetails(CBSearch&, Done done) override { done(true); }
};

class UpdateProgressWindowTest : public OnlineFixture
{
protected:
    UpdateProgressWindowTest()
        : controller(scheduler, applier)
    {
    }
    void queue(const QStringList& comicIDs)
    {
        for (const QString& id : comicIDs)
            controller.addToSearchQueue(
                CBSearchComic::newSearchWithType(environment, ComicQueryDetailsForUpdate,
                                                 {{u"seriesID"_s, u"100"_s},
                                                  {u"comicID"_s, id},
                                                  {u"issueTitle"_s, u"Issue "_s + id}}));
    }
    // Declared before the controller, which is constructed with both; members are destroyed in
    // reverse order, so the scheduler and applier outlive it.
    ManualScheduler scheduler;
    ChangingApplier applier;
    UpdateAutomaticallyController controller;
};

TEST_F(UpdateProgressWindowTest, LinesFollowTheRunAndCancelStopsAfterTheItemInFlight)
{
    queue({u"5001"_s, u"5002"_s, u"5003"_s});
    server.addFault({FakeFault::None, 300});
    UpdateProgressWindow window(controller);
    window.show();
    QStringList oneItemLines;
    QObject::connect(&controller, &UpdateAutomaticallyController::changed, [&] {
        const QString line = window.oneItemLine()->text();
        if (!line.isEmpty() && !oneItemLines.contains(line))
            oneItemLines << line;
    });
    controller.startSearching();
    // Waits for the request to reach the server, so that Cancel is clicked with item 5001 in
    // flight.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requests().isEmpty(); }, 5000));
    EXPECT_FALSE(window.allItemsLine()->text().isEmpty());
    QTest::mouseClick(window.cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(window.cancelButton()->isEnabled());
    // The spy records only signals emitted after it is built; the slow answer is still outstanding
    // here, so the end is yet to come.
    QSignalSpy ended(&controller, &UpdateAutomaticallyController::ended);
    ASSERT_TRUE(ended.count() == 1 || ended.wait(10000));
    EXPECT_EQ(server.requests().size(), 1); // the second item was never asked for
    EXPECT_EQ(controller.itemsUpdated(), 1);
    EXPECT_FALSE(oneItemLines.isEmpty());
    EXPECT_EQ(window.allItemsBar()->maximum(), 1000);
}

} // namespace
} // namespace cv::test
