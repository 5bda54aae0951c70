// File-link repair stores its proposals one link at a time: however the update ends early, by
// its Cancel or by the window going away, no record keeps a path of the unfinished update.

#include "../ExchangeFixture.h"

#include "exchange/widgets/CBUpdateFileLinksController.h"
#include "exchange/widgets/ProgressSheet.h"
#include "model/core/Object.h"
#include "model/store/Context.h"
#include "support/ui/ScriptedAlerts.h"

#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace cv::exchange
{
namespace
{

using namespace Qt::StringLiterals;
using test::ExchangeFixture;

// Cancel during an update ends it as a whole one ends: the path stored so far stays, is counted
// and saved. A window that goes in the middle of an update leaves every path as it was.
TEST(FileLinksWindowTest, ACancelledUpdateKeepsWhatItStoredAndAClosedWindowNothing)
{
    enum class End { Cancel, CloseWindow };
    for (const End end : {End::Cancel, End::CloseWindow}) {
        SCOPED_TRACE(end == End::Cancel ? "Cancel" : "window closed");
        ExchangeFixture f{{u"A"_s, u"B"_s, u"C"_s}};
        const std::vector<model::Object*> comics = f.comicsByID();
        QStringList before;
        for (model::Object* comic : comics) {
            comic->setValueForKey(u"FrontCover",
                                  u"/old/"_s + comic->valueForKey(u"Title").toString() + u".jpg"_s);
            before << comic->valueForKey(u"FrontCover").toString();
        }
        ASSERT_TRUE(f.context().save());
        test::ScriptedAlerts alerts{1, 0}; // "Yes" to the update, "OK" to what it says
        auto window = std::make_unique<CBUpdateFileLinksController>(
            f.context(), f.registry, f.harness.defaults, alerts, std::function<void()>{});
        window->manualRepair(u"/new"_s);
        window->findChild<QPushButton*>(u"updateAllButton"_s)->click();
        QApplication::processEvents(); // one path stored
        ASSERT_TRUE(window->isUpdating());
        if (end == End::Cancel) {
            window->progressSheet()->findChild<QPushButton*>(u"progressCancel"_s)->click();
            ASSERT_TRUE(test::waitUntil([&] { return !window->isUpdating(); }));
        } else {
            window.reset();
        }
        QStringList after;
        for (model::Object* comic : comics)
            after << comic->valueForKey(u"FrontCover").toString();
        if (end == End::CloseWindow) {
            EXPECT_EQ(after, before);
            continue;
        }
        int moved = 0;
        for (qsizetype i = 0; i < after.size(); ++i)
            moved += after[i] == QString(before[i]).replace(u"/old/"_s, u"/new/"_s) ? 1 : 0;
        EXPECT_EQ(moved, 1) << after.join(u", "_s).toStdString();
        EXPECT_FALSE(f.context().hasChanges());
        ASSERT_EQ(alerts.asked().size(), 2);
        EXPECT_EQ(alerts.asked().last().message, u"1 files have been updated."_s);
    }
}

} // namespace
} // namespace cv::exchange
