#include "document/BarcodeIntake.h"
#include "document/BarcodeRouter.h"
#include "document/OwnedBarcodeLookup.h"
#include "document/UserDefaults.h"
#include "support/ui/ManualScheduler.h"

#include <gtest/gtest.h>

#include <QSet>

#include <functional>
#include <optional>
#include <vector>

using namespace cv;
using namespace cv::document;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace
{

// The windows and the collection, recording what reached them as "<ms> <what>" lines, so a
// case reads as the story of the user's screen.
class RecordingWindows final : public BarcodeRouter, public OwnedBarcodeLookup
{
public:
    explicit RecordingWindows(const test::ManualScheduler& clock)
        : m_clock(clock)
    {
    }

    // Set by a case to imitate some open modal window; runAddWindow also switches it on and off
    // itself.
    bool modal = false;
    bool editOpen = false;
    bool loanManagerOpen = false;
    QSet<QString> owned;
    // What happens while the add window runs modally: the user scanning, time passing.
    std::function<void()> whileAddWindowRuns;
    // In order of arrival, for example "1800 add 111,222,333" for a batch delivered 1800 ms after
    // the start.
    QStringList events;

    bool isModalWindowRunning() const override { return modal; }
    bool isEditWindowOpen() const override { return editOpen; }
    void sendToEditWindow(const QStringList& codes) override { record(u"edit "_s, codes); }
    bool isLoanManagerOpen() const override { return loanManagerOpen; }
    void sendToLoanManager(const QStringList& codes) override { record(u"loans "_s, codes); }
    void sendToAddWindow(const QStringList& codes) override { record(u"add "_s, codes); }
    // Imitates a modal window: the call returns only after the hook has run, and modal is true
    // meanwhile, so codes arriving then go to the open window instead of starting a second run.
    // The closing line carries the time after the hook. The hook may destroy the intake that made
    // this call, so only members of this class are used here.
    void runAddWindow() override
    {
        record(u"run add window"_s);
        modal = true;
        if (whileAddWindowRuns)
            whileAddWindowRuns();
        modal = false;
        record(u"add window closed"_s);
    }
    void beep() override { record(u"beep"_s); }

    bool ownsItemWithBarcode(const QString& code) const override { return owned.contains(code); }
    void showOwnedItem(const QString& code) override { record(u"quick search "_s + code); }

private:
    // Calls that bring codes pass a word ending in a space, with the codes joined by commas after
    // it; the others leave the list empty and log the word alone.
    void record(const QString& what, const QStringList& codes = {})
    {
        events.append(QString::number(m_clock.now().count()) + u' ' + what + codes.join(u','));
    }

    const test::ManualScheduler& m_clock;
};

// The order of the members matters: the windows and the intake hold references to those declared
// before them, and destruction runs the other way round, so the intake goes first. It sits in an
// optional so that a test can destroy it while clock and windows live on. The windows are passed
// twice, once as router and once as lookup.
struct Fixture {
    test::ManualScheduler clock;
    UserDefaults defaults{QString()};
    RecordingWindows windows{clock};
    std::optional<BarcodeIntake> intake{std::in_place, clock, defaults, windows, windows};

    // Scans each code at its time (ms from now, in order), then lets everything settle.
    void scan(const std::vector<std::pair<int, QString>>& scans)
    {
        for (const auto& [at, code] : scans) {
            // Times count from the start of the clock, so scans at 0, 400 and 800 advance it by 0,
            // 400 and 400. They must be in ascending order.
            clock.advance(std::chrono::milliseconds(at) - clock.now());
            intake->receiveBarcodes({code});
        }
        clock.advance(10s);
    }
};

struct BurstCase {
    const char* name;
    std::vector<std::pair<int, QString>> scans;
    QStringList expected;
};

} // namespace

TEST(BarcodeIntake, BurstsOfScansBecomeOneBatchASecondAfterTheLastScan)
{
    // Each accepted scan restarts the second: the last of three at 800 gives 1800, and one at 999
    // moves a batch due at 1000 to 1999. With scans at 0 and 1200 the first batch has already left
    // at 1000, so there are two. Refused input does not restart it: empty scans at 900 and 950
    // leave the batch at 1000. The limit is 18 characters, thirteen digits and five more; the
    // 19-digit code is dropped.
    const std::vector<BurstCase> cases = {
        {"three scans 0.4 s apart",
         {{0, u"111"_s}, {400, u"222"_s}, {800, u"333"_s}},
         {u"1800 add 111,222,333"_s, u"1800 run add window"_s, u"1800 add window closed"_s}},
        {"two scans 1.2 s apart",
         {{0, u"111"_s}, {1200, u"222"_s}},
         {u"1000 add 111"_s, u"1000 run add window"_s, u"1000 add window closed"_s,
          u"2200 add 222"_s, u"2200 run add window"_s, u"2200 add window closed"_s}},
        {"a scan just inside the gap",
         {{0, u"111"_s}, {999, u"222"_s}},
         {u"1999 add 111,222"_s, u"1999 run add window"_s, u"1999 add window closed"_s}},
        {"a code scanned twice is held twice",
         {{0, u"111"_s}, {100, u"111"_s}},
         {u"1100 add 111,111"_s, u"1100 run add window"_s, u"1100 add window closed"_s}},
        {"spaces go, other white space stays",
         {{0, u" 7 61941 20001 "_s}, {10, u"12\t34"_s}},
         {u"1010 add 76194120001,12\t34"_s, u"1010 run add window"_s, u"1010 add window closed"_s}},
        {"empty scans neither batch nor delay the batch",
         {{0, u"111"_s}, {900, QString()}, {950, u"   "_s}},
         {u"1000 add 111"_s, u"1000 run add window"_s, u"1000 add window closed"_s}},
        {"nothing but empty scans", {{0, QString()}, {10, u" "_s}}, {}},
        {"thirteen digits with a five-digit add-on are one barcode",
         {{0, u"978000000000212345"_s}},
         {u"1000 add 978000000000212345"_s, u"1000 run add window"_s, u"1000 add window closed"_s}},
        {"a code longer than any barcode neither batches nor delays the batch",
         {{0, u"111"_s}, {500, u"9780000000002123456"_s}, {900, QString(5000, u'7')}},
         {u"1000 add 111"_s, u"1000 run add window"_s, u"1000 add window closed"_s}},
    };
    for (const BurstCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.scan(c.scans);
        EXPECT_EQ(f.windows.events, c.expected);
        // After the last batch no code and no timer may be left, also when nothing but empty scans
        // came in.
        EXPECT_TRUE(f.intake->pendingBarcodes().isEmpty());
        EXPECT_FALSE(f.intake->isBatchScheduled());
        EXPECT_EQ(f.clock.pendingCount(), 0u);
    }
}

TEST(BarcodeIntake, SeveralCodesInOneCallJoinTheBatchInOrder)
{
    Fixture f;
    // The space inside the first code goes, the empty one is dropped, and the rest keep their
    // order.
    f.intake->receiveBarcodes({u"1 1"_s, QString(), u"22"_s});
    EXPECT_EQ(f.intake->pendingBarcodes(), (QStringList{u"11"_s, u"22"_s}));
    EXPECT_TRUE(f.intake->isBatchScheduled());
    // Nothing at 999 ms and delivery one millisecond later pins the gap to exactly 1000 ms.
    f.clock.advance(999ms);
    EXPECT_TRUE(f.windows.events.isEmpty());
    f.clock.advance(1ms);
    EXPECT_EQ(f.windows.events.value(0), u"1000 add 11,22"_s);
}

TEST(BarcodeIntake, ARefusedCodeIsSaidWhy)
{
    Fixture f;
    // Each refused code gives one reason, in the order of the call, and an accepted code gives
    // none: three codes with 111 in the middle make two reasons, and 111 is still held.
    const QStringList reasons =
        f.intake->receiveBarcodes({QString(5000, u'7'), u"111"_s, u"x"_s.repeated(20000)});
    EXPECT_EQ(f.intake->pendingBarcodes(), QStringList{u"111"_s});
    ASSERT_EQ(reasons.size(), 2);
    EXPECT_TRUE(reasons[0].contains(u"(5000 characters) was not searched"_s))
        << reasons[0].toStdString();
    EXPECT_TRUE(reasons[0].contains(u"at most 18 digits"_s));
    EXPECT_LT(reasons[1].size(), 200) << "the code itself is named by its start only";
}

namespace
{

// The cases below fill this by position, so the four flags read in the order modal, edit window,
// loan manager, beep.
struct RouteCase {
    const char* name;
    QStringList batch;
    bool modal = false;
    bool editOpen = false;
    bool loanManagerOpen = false;
    bool beepSetting = false;
    QStringList expected; // events at the moment the batch is processed, times left out
};

} // namespace

TEST(BarcodeIntake, EachBatchGoesToOnePlace)
{
    const QString mine = u"111"_s;
    // Together the cases fix the order of choice. A single owned code goes to the quick search,
    // unless a window runs modally. Otherwise the edit window comes first, then the loan manager,
    // then the add window, which is started only if nothing runs modally yet.
    const std::vector<RouteCase> cases = {
        {"no window open: the add window opens with the codes",
         {u"5"_s, u"6"_s},
         false,
         false,
         false,
         false,
         {u"add 5,6"_s, u"run add window"_s, u"add window closed"_s}},
        {"an add window already running modally takes the codes without a second run",
         {u"5"_s},
         true,
         false,
         false,
         false,
         {u"add 5"_s}},
        {"the edit window wins over everything",
         {u"5"_s, u"6"_s},
         true,
         true,
         true,
         false,
         {u"edit 5,6"_s}},
        {"the loan manager takes the batch when no edit window is open",
         {u"5"_s, u"6"_s},
         false,
         false,
         true,
         false,
         {u"loans 5,6"_s}},
        {"a single owned code only searches the item list",
         {mine},
         false,
         false,
         false,
         false,
         {u"quick search 111"_s}},
        {"the owned shortcut comes before an open edit window or loan manager",
         {mine},
         false,
         true,
         true,
         false,
         {u"quick search 111"_s}},
        {"while a window runs modally an owned code is routed like any other",
         {mine},
         true,
         false,
         false,
         false,
         {u"add 111"_s}},
        {"the shortcut is for single codes only",
         {mine, mine},
         false,
         false,
         false,
         false,
         {u"add 111,111"_s, u"run add window"_s, u"add window closed"_s}},
        {"the beep sounds once per batch, before the routing",
         {u"5"_s, u"6"_s},
         false,
         false,
         true,
         true,
         {u"beep"_s, u"loans 5,6"_s}},
        {"the beep sounds for an owned code too",
         {mine},
         false,
         false,
         false,
         true,
         {u"beep"_s, u"quick search 111"_s}},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // Code 111 is owned in every case; cases about codes that are not owned use 5 and 6.
        f.windows.owned = {mine};
        f.windows.modal = c.modal;
        f.windows.editOpen = c.editOpen;
        f.windows.loanManagerOpen = c.loanManagerOpen;
        if (c.beepSetting)
            f.defaults.setValue(u"kSearchPreferencesPlaySoundAfterScanningBarcode"_s, 1);
        f.intake->receiveBarcodes(c.batch);
        f.clock.advance(BarcodeIntake::kBurstGap);
        QStringList expected;
        // All events of a batch happen at the moment its gap ends, so each expected line gets the
        // same time in front, which also fixes the gap at 1000 ms.
        for (const QString& event : c.expected)
            expected.append(u"1000 "_s + event);
        EXPECT_EQ(f.windows.events, expected);
    }
}

TEST(BarcodeIntake, ScansDuringTheAddWindowsRunAreNotLost)
{
    Fixture f;
    // Runs from inside the clock's own advance, at 1000 ms. The scan at 1500 is delivered at 2500
    // to the window that is still open, without a second run. The one at 2800 is due at 3800, but
    // the window closes at 3000.
    f.windows.whileAddWindowRuns = [&f] {
        // A burst while the window is open: batched and routed to the open window.
        f.clock.advance(500ms);
        f.intake->receiveBarcodes({u"222"_s});
        f.clock.advance(1000ms);
        // Scanned just before the user closes the window: its batch is still waiting.
        f.clock.advance(300ms);
        f.intake->receiveBarcodes({u"333"_s});
        f.clock.advance(200ms);
    };
    f.intake->receiveBarcodes({u"111"_s});
    f.clock.advance(1000ms);

    EXPECT_EQ(f.windows.events, (QStringList{u"1000 add 111"_s, u"1000 run add window"_s,
                                             u"2500 add 222"_s, u"3000 add window closed"_s}));
    EXPECT_EQ(f.intake->pendingBarcodes(), QStringList{u"333"_s});
    EXPECT_TRUE(f.intake->isBatchScheduled());

    // Cleared so that the add window opened for 333 closes at once instead of playing the same
    // scans again.
    f.windows.whileAddWindowRuns = nullptr;
    f.clock.advance(5s);
    // The first four events were compared above; the batch left over from the first window opens a
    // new one at its own time.
    EXPECT_EQ(f.windows.events.mid(4), (QStringList{u"3800 add 333"_s, u"3800 run add window"_s,
                                                    u"3800 add window closed"_s}));
    EXPECT_TRUE(f.intake->pendingBarcodes().isEmpty());
}

TEST(BarcodeIntake, ClosingTheDatabaseDropsTheIntakeSafely)
{
    // Closed while the add window runs: nothing of the intake is touched afterwards.
    Fixture running;
    // Destroys the intake while it is still delivering 111, so the delivery may not use any of its
    // members once runAddWindow returns. Code 222, received just before, goes with it and never
    // reaches a window.
    running.windows.whileAddWindowRuns = [&running] {
        running.intake->receiveBarcodes({u"222"_s});
        running.intake.reset();
    };
    running.intake->receiveBarcodes({u"111"_s});
    running.clock.advance(5s);
    EXPECT_EQ(running.windows.events, (QStringList{u"1000 add 111"_s, u"1000 run add window"_s,
                                                   u"1000 add window closed"_s}));
    EXPECT_EQ(running.clock.pendingCount(), 0u);

    // Closed with a batch pending: its timer goes with it.
    Fixture pending;
    pending.intake->receiveBarcodes({u"111"_s});
    // The timer has to be cancelled along with the intake; left on the clock, it would fire at
    // 1000 ms into an object that no longer exists.
    pending.intake.reset();
    pending.clock.advance(5s);
    EXPECT_TRUE(pending.windows.events.isEmpty());
    EXPECT_EQ(pending.clock.pendingCount(), 0u);
}
