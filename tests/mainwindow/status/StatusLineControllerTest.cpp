// The status line's counts, sync status, quick search, collection-status filter and spinner,
// driven headlessly on a manual clock.

#include "StatusLineFixture.h"

#include "document/UserDefaults.h"
#include "mainwindow/status/CollectionStatusFilter.h"
#include "mainwindow/status/StatusLineKeys.h"
#include "model/core/ClassBuilder.h"
#include "model/core/Reflectable.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

namespace cv::mainwindow
{
namespace
{

using namespace std::chrono_literals;
using test::StatusLineFixture;

const QString kSearchKey = QString::fromLatin1(StatusLineKeys::kSearchString);
const QString kGroupKey = QString::fromLatin1(StatusLineKeys::kCollectionStatusGroup);
const QString kSyncName = QString::fromLatin1(StatusLineKeys::kDetermineSyncStatus);

class StatusLineTest : public ::testing::Test, protected StatusLineFixture
{
protected:
    // Posts the sync notice as other parts of the program would. An invalid variant leaves the
    // "object" entry out, which is how a case sends a notice without one.
    void postSyncStatus(const QVariant& object)
    {
        QVariantMap info;
        if (object.isValid())
            info.insert(QStringLiteral("object"), object);
        notifications.post(kSyncName, nullptr, info);
    }
};

TEST_F(StatusLineTest, StatusLineCountsTotalSelectedAndShown)
{
    struct Case {
        int total, selected, shown;
        const char* text;
    };
    const Case cases[] = {
        {3, 1, 3, "Total: 3 Comics      Selected: 1 of 3"},
        {0, 0, 0, "Total: 0 Comics      Selected: 0 of 0"},
        // A two-panel layout browsing a folder of 4 inside a filtered collection of 12.
        {12, 2, 4, "Total: 12 Comics      Selected: 2 of 4"},
    };
    // The fields are plain numbers that the controller reads when it is told to update, so they
    // must be set before the call.
    for (const Case& c : cases) {
        source.total = c.total;
        source.selected = c.selected;
        source.shown = c.shown;
        controller.updateBottomTextField();
        EXPECT_EQ(controller.statusText(), QString::fromLatin1(c.text));
    }

    // The spy is made after the loop, so it sees just the repeated update, whose text is still
    // that of the last case.
    QSignalSpy changed(&controller, &StatusLineController::statusTextChanged);
    controller.updateBottomTextField();
    EXPECT_EQ(changed.count(), 0) << "an unchanged line is not announced again";
}

TEST_F(StatusLineTest, SyncStatusFollowsTheNotification)
{
    const QString waiting = QString::fromLatin1(StatusLineController::kChangesWaitingToolTip);
    const QString none = QString::fromLatin1(StatusLineController::kNoChangesToolTip);
    // The first four numbers are what a recount would find, the object is what the notice carries,
    // and the last field is the expected answer. A positive object, 1 or 5 here, recounts; zero, a
    // negative number, text or no object adds one local change.
    struct Case {
        const char* what;
        int dirty, deleted, cloudChanges, cloudDeletes;
        QVariant object;
        bool waiting;
    };
    // Each case starts from a recount of a clean document, so earlier cases leave nothing.
    const Case cases[] = {
        {"only deletions pending", 0, 2, 0, 0, 1, true},
        {"nothing pending", 0, 0, 0, 0, 1, false},
        {"changed items", 3, 0, 0, 0, 1, true},
        {"cloud changes", 0, 0, 1, 0, 5, true},
        {"cloud deletions", 0, 0, 0, 4, 1, true},
        {"0 is one more local change", 0, 0, 0, 0, 0, true},
        {"a negative number is one more change", 0, 0, 0, 0, -3, true},
        {"no object is one more change", 0, 0, 0, 0, QVariant(), true},
        {"text is one more change", 0, 0, 0, 0, QStringLiteral("soon"), true},
    };
    for (const Case& c : cases) {
        // Assigning keeps the same object in place, which matters because the counter made on
        // first use holds a reference to it.
        side = {};
        postSyncStatus(1);
        // Checks the starting point. Without this, a change left over from the case before could
        // make a waiting case pass by accident.
        ASSERT_FALSE(controller.syncStatusChangesWaiting()) << c.what;
        side.dirtyItems = c.dirty;
        side.deletedItems = c.deleted;
        side.cloudChanges = c.cloudChanges;
        side.cloudDeletes = c.cloudDeletes;
        // In the cases that add a change, the document is clean and a recount would find nothing,
        // so a waiting status can come just from the added change.
        postSyncStatus(c.object);
        EXPECT_EQ(controller.syncStatusChangesWaiting(), c.waiting) << c.what;
        // The tooltip and the image must agree with the flag, so one case checks the three outputs
        // together.
        EXPECT_EQ(controller.syncStatusToolTip(), c.waiting ? waiting : none) << c.what;
        EXPECT_EQ(controller.syncStatusImage(),
                  QString::fromLatin1(c.waiting ? StatusLineController::kChangesWaitingImage
                                                : StatusLineController::kNoChangesImage))
            << c.what;
    }
}

TEST_F(StatusLineTest, LocalChangesAddUpWithoutRecountUntilARecount)
{
    side.dirtyItems = 7; // a recount would find these; a 0 must not look
    // Two notices with 0 add 1 + 1 = 2 local changes on top of what the counter already holds.
    postSyncStatus(0);
    postSyncStatus(0);
    EXPECT_EQ(side.countersMade, 1) << "the counter is made once, on first use";
    EXPECT_TRUE(controller.syncStatusChangesWaiting());

    side.dirtyItems = 0; // a sync sent them all
    // The recount reads 0 changed items and overwrites the 2 added ones. If it added to them, the
    // status would still be waiting.
    postSyncStatus(1);
    EXPECT_FALSE(controller.syncStatusChangesWaiting()) << "a recount drops the added changes";

    controller.updateSyncStatus();
    // The direct update asks the cloud once. As the total is 1, the three notices before it did
    // not ask the cloud at all.
    EXPECT_EQ(side.cloudRequests, 1);
    EXPECT_EQ(side.countersMade, 1);
}

// An edit of many items tells them in one notice with their count: each counts as a change.
TEST_F(StatusLineTest, ANoticeCountingChangesAddsThemAll)
{
    // A notice without a count stands for one change, so the sum becomes 1 here and 1 + 4 = 5
    // after the next notice.
    postSyncStatus(0);
    notifications.post(kSyncName, nullptr,
                       {{QStringLiteral("object"), 0}, {QStringLiteral("count"), 4}});
    EXPECT_EQ(side.localChanges, 5);
    EXPECT_TRUE(controller.syncStatusChangesWaiting());
}

// Builds the fixture as a local object, so the test can look at the counter's state right after
// the controller is constructed, before a status is asked for.
TEST(StatusLineSyncCounter, IsMadeOnFirstStatusRequestOnly)
{
    StatusLineFixture f;
    EXPECT_EQ(f.side.countersMade, 0);
    f.controller.updateSyncStatus();
    EXPECT_EQ(f.side.countersMade, 1);
}

TEST_F(StatusLineTest, QuickSearchRunsOncePauseAfterTheLastKeystroke)
{
    struct Keystroke {
        std::chrono::milliseconds at;
        const char* text;
    };
    struct Case {
        const char* what;
        std::vector<Keystroke> keys;
        std::chrono::milliseconds searchAt; // when the one search runs
        const char* stored;                 // nullptr: no stored search text
    };
    // The pause is one second from the last real change of text. Keys at 0 and 400 ms search at
    // 400 + 1000 = 1400 ms. The same text again at 600 ms changes nothing, so the search stays at
    // 1000 ms. Clearing at 300 ms counts as a change and searches at 1300 ms.
    const Case cases[] = {
        {"two quick keystrokes", {{0ms, "B"}, {400ms, "Ba"}}, 1400ms, "Ba"},
        {"the same text again keeps the first timer",
         {{0ms, "Bat"}, {600ms, "Bat"}},
         1000ms,
         "Bat"},
        {"typed then cleared", {{0ms, "x"}, {300ms, ""}}, 1300ms, nullptr},
    };
    for (const Case& c : cases) {
        // Every case starts from an empty field with a stored search from a previous session
        // in both stores, which clearing must remove from both.
        controller.setCurrentSearchString(QString());
        // Lets a search started by emptying the field run out before the stores are filled.
        // Otherwise it would remove the "old" values or be counted as one of this case's reloads.
        scheduler.advance(2s);
        defaults.setValue(kSearchKey, QStringLiteral("old"));
        documentPreferences.setValue(kSearchKey, QStringLiteral("old"));
        source.reloads = 0;
        const auto start = scheduler.now();

        for (const Keystroke& k : c.keys) {
            // The times are offsets from the start of the case, while advance() takes a step. For
            // the key at 400 ms, with the clock still at the start, the step is 400 ms.
            scheduler.advance(start + k.at - scheduler.now());
            controller.setCurrentSearchString(QString::fromLatin1(k.text));
        }
        // Stops one millisecond short of the expected moment, at 1399 ms in the first case. With
        // the 1 ms step below, this pins the search to an exact time from both sides.
        scheduler.advance(start + c.searchAt - 1ms - scheduler.now());
        EXPECT_EQ(source.reloads, 0) << c.what << ": nothing before the pause ends";
        scheduler.advance(1ms);
        EXPECT_EQ(source.reloads, 1) << c.what;
        // A timer left over from an earlier keystroke would fire within these five seconds and
        // raise the count to 2.
        scheduler.advance(5s);
        EXPECT_EQ(source.reloads, 1) << c.what << ": one search only";

        const QVariant stored = preferences.applicationPreferenceForKey(kSearchKey);
        if (c.stored) {
            EXPECT_EQ(stored.toString(), QString::fromLatin1(c.stored)) << c.what;
        } else {
            EXPECT_FALSE(stored.isValid()) << c.what << ": " << stored.toString().toStdString();
            // Looks into the document's store directly as well, so a value left there cannot go
            // unnoticed.
            EXPECT_FALSE(documentPreferences.value(kSearchKey).isValid()) << c.what;
        }
    }
}

TEST_F(StatusLineTest, ASearchNoLongerPendingWhenTheControllerGoes)
{
    // A second controller on the fixture's source and scheduler, held by a pointer so that the
    // test can destroy it while its search is waiting.
    auto owned = std::make_unique<StatusLineController>(
        source, preferences, scheduler, notifications,
        [this] { return std::make_unique<test::SideSyncCounter>(side); });
    owned->setCurrentSearchString(QStringLiteral("Ba"));
    EXPECT_TRUE(owned->isQuickSearchPending());
    owned.reset();
    // The destructor has to cancel the timer: a callback left in the scheduler would run on a
    // controller that is gone. Advancing past the pause confirms that nothing reloads.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    scheduler.advance(2s);
    EXPECT_EQ(source.reloads, 0);
}

TEST_F(StatusLineTest, CollectionStatusFilterRebuildsOnlyOnChange)
{
    QSignalSpy ticked(&controller, &StatusLineController::collectionStatusGroupChanged);
    struct Step {
        int group;
        int reloads; // total so far
    };
    // The second number is the running total. 12 gives 1, the repeated 12 stays at 1, 1 gives 2, 0
    // gives 3 and the repeated 0 stays at 3.
    const Step steps[] = {{12, 1}, {12, 1}, {1, 2}, {0, 3}, {0, 3}};
    for (const Step& s : steps) {
        controller.setCollectionStatusGroup(s.group);
        EXPECT_EQ(controller.collectionStatusGroup(), s.group);
        EXPECT_EQ(source.reloads, s.reloads) << "group " << s.group;
        EXPECT_EQ(defaults.value(kGroupKey).toInt(), s.group) << "stored as application setting";
    }
    // One signal for each of the three real changes; the two repeated values announce nothing.
    ASSERT_EQ(ticked.count(), 3);
    EXPECT_EQ(ticked.at(0).at(0).toInt(), 12);

    // Writes the setting behind the controller's back, as a stored value from an earlier session
    // would be found. Restoring it counts as a change, so the list reloads a fourth time.
    defaults.setValue(kGroupKey, 2);
    controller.restoreCollectionStatusGroup();
    EXPECT_EQ(controller.collectionStatusGroup(), 2);
    EXPECT_EQ(source.reloads, 4);
}

// An item with only a collection status, as the folder tree's predicate sees it.
class StatusItem : public model::Reflectable
{
    CV_REFLECTABLE
public:
    explicit StatusItem(qint64 status)
        : m_status(status)
    {
    }
    qint64 m_status = 0;
};

// The class description is built on the first call and kept in a static, so the returned reference
// stays valid. It binds the attribute name "CollectionStatus" to the field, which lets a predicate
// read the value by name.
const model::ClassInfo& StatusItem::staticClassInfo()
{
    static const auto info =
        model::ClassBuilder<StatusItem>(QStringLiteral("StatusItem"), QStringLiteral("Comic"))
            .attr(QStringLiteral("CollectionStatus"), &StatusItem::m_status)
            .build();
    return *info;
}

TEST(CollectionStatusFilter, EachValueShowsItsStatuses)
{
    // Statuses: 0 not in collection, 1 wanted, 2 in collection, 3 for sale, 4 on order.
    struct Case {
        int group;
        std::vector<qint64> shown;
    };
    // 0 shows everything, and 1 and 2 each join two statuses. From 10 to 14 a single status is
    // shown, the value less 10: 13 shows status 3. Values outside these, such as 5, 9, 15 and -1,
    // filter nothing.
    const Case cases[] = {
        {0, {0, 1, 2, 3, 4}},
        {1, {2, 3}},
        {2, {1, 4}},
        {10, {0}},
        {11, {1}},
        {12, {2}},
        {13, {3}},
        {14, {4}},
        {5, {0, 1, 2, 3, 4}},
        {9, {0, 1, 2, 3, 4}},
        {15, {0, 1, 2, 3, 4}},
        {-1, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        const model::Predicate predicate = collectionStatusPredicate(c.group);
        // A value that filters nothing must still give a valid predicate, one that accepts each
        // status, and not an empty one.
        ASSERT_TRUE(predicate.isValid()) << c.group;
        std::vector<qint64> shown;
        // Statuses are tried in rising order, so the result can be compared with the expected list
        // as it is.
        for (qint64 status = 0; status <= 4; ++status) {
            if (predicate.evaluate(StatusItem(status)))
                shown.push_back(status);
        }
        EXPECT_EQ(shown, c.shown) << "group " << c.group;
    }
}

TEST_F(StatusLineTest, SpinnerRunsUntilTheLastUserStops)
{
    QSignalSpy visibility(&controller, &StatusLineController::spinnerVisibleChanged);
    struct Step {
        bool start;
        bool visible;
    };
    // Two nested users, then an extra stop, then one user again.
    const Step steps[] = {{true, true},   {true, true}, {false, true}, {false, false},
                          {false, false}, {true, true}, {false, false}};
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        if (steps[i].start)
            controller.startLoadingSpinner();
        else
            controller.stopLoadingSpinner();
        EXPECT_EQ(controller.isSpinnerVisible(), steps[i].visible) << "step " << i;
    }
    // The visible state changes at steps 0, 3, 5 and 6, which makes four signals.
    EXPECT_EQ(visibility.count(), 4) << "shown and hidden twice, never for nested users";

    {
        // Each object counts as one user for as long as it lives. When the inner one goes, the
        // outer one still keeps the spinner up; leaving the outer block hides it.
        LoadingSpinnerUse outer(controller);
        {
            LoadingSpinnerUse inner(controller);
        }
        EXPECT_TRUE(controller.isSpinnerVisible());
    }
    EXPECT_FALSE(controller.isSpinnerVisible());
}

} // namespace
} // namespace cv::mainwindow
