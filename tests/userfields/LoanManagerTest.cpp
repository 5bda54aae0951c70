// The loan manager's rules over a real package: lending and returning by barcode, bursts of
// scans, the delayed search, drops on the history, the loan period and the scanner status.

#include "document/CommandFixture.h"
#include "document/CommandWindowFakes.h"
#include "support/ui/ManualScheduler.h"
#include "support/ui/ScriptedAlerts.h"
#include "userfields/CBLoanManagerController.h"
#include "userfields/LoanScannerStatus.h"

#include "model/core/NotificationCenter.h"
#include "model/entities/CBLoan.h"
#include "model/entities/CBLoaner.h"

#include <gtest/gtest.h>

#include <set>

namespace cv::test
{
namespace
{

using namespace Qt::StringLiterals;
using userfields::CBLoanManagerController;
using Table = CBLoanManagerController::Table;

// Drives a loan manager controller over a real context, with a hand-moved scheduler, scripted
// alerts, a fake loan editor and scanner values that a test sets directly. A test adds comics with
// barcodes, calls open() to build the manager, then scans, searches, drags or edits. It reads the
// outcome from the two tables, from each comic's LastLoan and from the save counter. The manager
// is null until open(), and a new search text changes the tables only once the scheduler has
// advanced by the search delay.
class FakeScanners final : public userfields::LoanScannerStatus
{
public:
    int phoneLinkStatus() const override { return phone; }
    int scannerType() const override { return type; }
    QString scannerName() const override { return name; }
    int phone = 0;
    int type = 0;
    QString name;
};

struct LoanManagerFixture : ::testing::Test {
    CommandFixture db;
    ScriptedAlerts alerts;
    ManualScheduler scheduler;
    FakeLoanEditor editor;
    FakeScanners scanners;
    QDateTime now = QDateTime(QDate(2026, 12, 12), QTime(10, 0), Qt::UTC);

    // Declared after everything it is given, so it is destroyed first, while those objects still
    // exist.
    std::unique_ptr<CBLoanManagerController> manager;

    // May be called again, which replaces the manager with a fresh one. The manager sees later
    // changes of `now` through the lambda, but the environment's clock keeps the value copied
    // here.
    void open()
    {
        db.environment.clock = now;
        manager = std::make_unique<CBLoanManagerController>(CBLoanManagerController::Services{
            db, alerts, scheduler, editor, &scanners, [this] { return now; }});
    }

    // The barcode is stored under the ISBN key, where both scanning and searching find it.
    model::CBComic* comic(const QString& title, const QString& barcode)
    {
        model::CBComic* made = db.addComic(title);
        made->setValueForKey(u"ISBN", model::Value(barcode));
        return made;
    }
    // Gives null when the comic has no current loan, which the tests use as the sign that it is
    // available.
    static model::CBLoan* lastLoan(const model::CBComic* item)
    {
        return dynamic_cast<model::CBLoan*>(item->valueForKey(u"LastLoan").toObject());
    }
    std::size_t loanCount() { return db.context().fetch({u"Loan"_s}).objects.size(); }
    // Keeps the table's row order, so comparing the list checks the sorting as well as the
    // content.
    QStringList titles(Table table) const
    {
        QStringList out;
        for (const model::CBLoan* loan : manager->loans(table))
            out << loan->valueForKey(u"Title").toString();
        return out;
    }
};

TEST_F(LoanManagerFixture, SharedBarcodeLendsTheFirstItemNotOnLoan)
{
    model::CBComic* first = comic(u"First"_s, u"123"_s);
    model::CBComic* second = comic(u"Second"_s, u"123"_s);
    open();
    // Lends although no loaner is chosen; only the button asks for one. Null means the caller
    // wants no list of the loans touched.
    manager->processBarcode(u"123"_s, nullptr);
    ASSERT_NE(lastLoan(first), nullptr);
    EXPECT_EQ(lastLoan(second), nullptr);

    // First is already out, so the same code now falls to Second.
    manager->processBarcode(u"123"_s, nullptr);
    ASSERT_NE(lastLoan(second), nullptr);
    EXPECT_EQ(lastLoan(second)->valueForKey(u"Title").toString(), u"Second"_s);
    EXPECT_EQ(titles(Table::Outstanding), (QStringList{u"First"_s, u"Second"_s}));

    // Both out: nothing more to lend.
    alerts.answerNext(0);
    manager->processBarcode(u"123"_s, nullptr);
    ASSERT_EQ(alerts.asked().size(), 1);
    EXPECT_EQ(alerts.asked()[0].title, u"Loan Comic"_s);
    EXPECT_EQ(alerts.asked()[0].message, u"No comics with barcode 123 to loan"_s);
    EXPECT_EQ(alerts.asked()[0].buttons, QStringList{u"OK"_s});
    EXPECT_EQ(loanCount(), 2u);
    EXPECT_TRUE(manager->barcode().isEmpty());
}

TEST_F(LoanManagerFixture, BurstMakesOneLoanPerCodeWithOneDueDateAndLoanerUnsaved)
{
    comic(u"A"_s, u"111"_s);
    comic(u"B"_s, u"222"_s);
    comic(u"C"_s, u"333"_s);
    open();
    manager->chooseLoanerNamed(u"Ann"_s);
    // Taken after the loaner is chosen, so that a save made by that step would not count against
    // the burst.
    const int savesBefore = db.saves;
    const std::vector<model::CBLoan*> made =
        manager->processBarcodeList({u"111"_s, u"222"_s, u"333"_s});
    ASSERT_EQ(made.size(), 3u);
    for (const model::CBLoan* loan : made) {
        // Compared with the first loan and not with a fixed date, because this test sets no loan
        // period.
        EXPECT_EQ(loan->DueDate(), made.front()->DueDate());
        EXPECT_EQ(loan->Loaner(), manager->currentLoaner());
        EXPECT_EQ(loan->LoanDate(), now);
    }
    EXPECT_EQ(db.saves, savesBefore) << "nothing is saved until the window closes";
    EXPECT_TRUE(db.context().hasChanges());
    EXPECT_TRUE(manager->madeChanges());

    // The typed code's button saves at once.
    comic(u"D"_s, u"444"_s);
    manager->setBarcode(u"444"_s);
    EXPECT_TRUE(manager->loanButtonEnabled());
    // Ann is still the chosen loaner, so the button is enabled. The single save also writes the
    // three burst loans, which is why the context has no changes left.
    manager->processItem();
    EXPECT_EQ(db.saves, savesBefore + 1);
    EXPECT_FALSE(db.context().hasChanges());
}

// Lending needs a barcode and a loaner, while returning needs only the barcode, as the loan
// already exists.
TEST_F(LoanManagerFixture, ButtonsFollowTheBarcodeAndTheLoaner)
{
    open();
    EXPECT_FALSE(manager->loanButtonEnabled());
    EXPECT_FALSE(manager->returnButtonEnabled());
    manager->setBarcode(u"9"_s);
    EXPECT_FALSE(manager->loanButtonEnabled()) << "no loaner chosen";
    EXPECT_TRUE(manager->returnButtonEnabled());
    manager->chooseLoanerNamed(u"Bo"_s);
    EXPECT_TRUE(manager->loanButtonEnabled());
    EXPECT_EQ(manager->loanItemTitle(), u"Loan a comic"_s);
    EXPECT_EQ(manager->returnItemTitle(), u"Return a comic"_s);
    EXPECT_EQ(manager->barcodeTextFieldTitle(), u"Barcode: "_s);
}

TEST_F(LoanManagerFixture, ReturnModeReturnsOnlyWhatTheFilterShows)
{
    model::CBComic* item = comic(u"Night Watch"_s, u"123"_s);
    open();
    manager->processBarcode(u"123"_s, nullptr);
    model::CBLoan* loan = lastLoan(item);
    ASSERT_NE(loan, nullptr);

    manager->setScreenMode(CBLoanManagerController::ReturnMode);
    manager->setCurrentSearchString(u"zzz"_s);
    // The filter applies only when the delay has run out. Without this step the scan would still
    // find the loan and return it.
    scheduler.advance(CBLoanManagerController::kSearchDelay);
    alerts.answerNext(0);
    // The loan exists but "zzz" hides it, so the scan ends in an alert and the loan stays out.
    manager->processBarcode(u"123"_s, nullptr);
    ASSERT_EQ(alerts.asked().size(), 1);
    EXPECT_EQ(alerts.asked()[0].title, u"Return Comic"_s);
    EXPECT_EQ(alerts.asked()[0].message, u"No comics with barcode 123 can be found"_s);
    EXPECT_FALSE(loan->isReturned());

    manager->setCurrentSearchString(QString());
    // Clearing the search is delayed like any other change, so the row comes back only after this.
    scheduler.advance(CBLoanManagerController::kSearchDelay);
    std::vector<model::CBLoan*> returned;
    manager->processBarcode(u"123"_s, &returned);
    EXPECT_EQ(returned, std::vector<model::CBLoan*>{loan});
    EXPECT_TRUE(loan->isReturned());
    // A return does three things: it marks the loan, clears the comic's LastLoan and moves the row
    // to the history.
    EXPECT_EQ(lastLoan(item), nullptr);
    EXPECT_EQ(titles(Table::History), QStringList{u"Night Watch"_s});
    EXPECT_TRUE(titles(Table::Outstanding).isEmpty());
}

TEST_F(LoanManagerFixture, SearchIgnoresCaseAndAccentsExceptOnTheBarcode)
{
    model::CBComic* spider = comic(u"Spider Tales"_s, u"AbC-77"_s);
    model::CBComic* cafe = comic(u"Night Watch"_s, u"555"_s);
    model::CBComic* zoe = comic(u"Moon Girl"_s, u"666"_s);
    model::CBComic* mail = comic(u"Iron Fist"_s, u"888"_s);
    open();
    // All four are lent before a loaner is chosen, so the loaners can be attached one by one
    // below. This order is also the one the empty search lists.
    for (model::CBComic* item : {spider, cafe, zoe, mail})
        manager->processBarcode(item->valueForKey(u"ISBN").toString(), nullptr);
    lastLoan(cafe)->setValueForKey(u"Note", model::Value(u"Left at the Café"_s));
    // Called only to create the loaner; the existing loan gets it through its Loaner key on the
    // next line.
    manager->chooseLoanerNamed(u"Zoë Quill"_s);
    lastLoan(zoe)->setValueForKey(u"Loaner", model::Value(manager->currentLoaner()));
    manager->chooseLoanerNamed(u"Mo"_s);
    manager->currentLoaner()->setEmail(u"mo@Example.org"_s);
    lastLoan(mail)->setValueForKey(u"Loaner", model::Value(manager->currentLoaner()));

    struct Case {
        QString search;
        QStringList listed;
    };
    const Case cases[] = {
        {u"spider"_s, {u"Spider Tales"_s}}, // title, other case
        {u"CAFE"_s, {u"Night Watch"_s}},    // note, accent ignored
        {u"zoe"_s, {u"Moon Girl"_s}},       // loaner name, accent ignored
        {u"EXAMPLE"_s, {u"Iron Fist"_s}},   // loaner e-mail
        {u"AbC"_s, {u"Spider Tales"_s}},    // barcode as typed
        {u"abc"_s, {}},                     // barcode in another case
        {u"77"_s, {u"Spider Tales"_s}},     // part of a barcode
        {QString(), {u"Spider Tales"_s, u"Night Watch"_s, u"Moon Girl"_s, u"Iron Fist"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search.toStdString());
        manager->setCurrentSearchString(c.search);
        scheduler.advance(CBLoanManagerController::kSearchDelay);
        EXPECT_EQ(titles(Table::Outstanding), c.listed);
    }
}

TEST_F(LoanManagerFixture, SearchRunsOnceAfterTheLastKey)
{
    comic(u"Spider Tales"_s, u"1"_s);
    comic(u"Moon Girl"_s, u"2"_s);
    open();
    manager->processBarcodeList({u"1"_s, u"2"_s});
    int reloads = 0;
    // Connected after the loans are made, so the reloads they cause are not counted.
    QObject::connect(manager.get(), &CBLoanManagerController::tablesReloaded, [&] { ++reloads; });
    manager->setCurrentSearchString(u"m"_s);
    scheduler.advance(std::chrono::milliseconds(300));
    // The second key restarts the wait. At 600 ms in total only 300 have passed since "mo", so
    // nothing has run yet; at 700 ms the one search runs, 400 ms after the last key.
    manager->setCurrentSearchString(u"mo"_s);
    scheduler.advance(std::chrono::milliseconds(300));
    EXPECT_EQ(reloads, 0);
    EXPECT_EQ(titles(Table::Outstanding).size(), 2);
    scheduler.advance(std::chrono::milliseconds(100));
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(titles(Table::Outstanding), QStringList{u"Moon Girl"_s});
}

TEST_F(LoanManagerFixture, DraggingToTheHistoryReturnsAndDroppingBackIsRefused)
{
    comic(u"A"_s, u"1"_s);
    comic(u"B"_s, u"2"_s);
    comic(u"C"_s, u"3"_s);
    open();
    manager->processBarcodeList({u"1"_s, u"2"_s, u"3"_s});
    // Dropping rows on their own table is refused and changes nothing.
    EXPECT_FALSE(manager->dropOutstandingRows(Table::Outstanding, {0, 2}));
    EXPECT_EQ(titles(Table::Outstanding).size(), 3);
    // Row numbers refer to the table as it was before the drop. A and C leave together, although C
    // would no longer be row 2 once A had gone. Row 7 does not exist and is skipped.
    EXPECT_TRUE(manager->dropOutstandingRows(Table::History, {0, 2, 7}));
    EXPECT_EQ(titles(Table::Outstanding), QStringList{u"B"_s});
    EXPECT_EQ(titles(Table::History), (QStringList{u"A"_s, u"C"_s}));
}

TEST_F(LoanManagerFixture, RemovingDeletesTheSelectedLoans)
{
    model::CBComic* item = comic(u"A"_s, u"1"_s);
    open();
    manager->processBarcode(u"1"_s, nullptr);
    // Unlike a return, this deletes the loan object itself, so the count falls to 0, and the comic
    // is free again.
    manager->removeLoans(Table::Outstanding, {0});
    EXPECT_EQ(loanCount(), 0u);
    EXPECT_EQ(lastLoan(item), nullptr);
    EXPECT_TRUE(titles(Table::Outstanding).isEmpty());
}

TEST_F(LoanManagerFixture, ZeroDayPeriodMakesNewLoansOverdueAtOnce)
{
    comic(u"A"_s, u"1"_s);
    // Set before open(), so the manager starts with 14 days.
    db.preferences().setValue(u"kPreferencesLoansNrDays"_s, 14);
    open();
    EXPECT_EQ(manager->nrDays(), 14);
    EXPECT_EQ(manager->dueDate(), now.addDays(14));
    // The date is stored in UTC but shown in local time. The expected text is converted the same
    // way, so the test holds in any time zone.
    EXPECT_EQ(manager->getDueDateString(),
              now.addDays(14).toLocalTime().toString(u"dd-MMMM-yyyy"_s));

    // The new period goes straight to the preferences, and the due date becomes now plus 0 days,
    // which is now.
    manager->setNrDays(0);
    EXPECT_EQ(db.preferences().value(u"kPreferencesLoansNrDays"_s).toInt(), 0);
    EXPECT_EQ(manager->dueDate(), now);
    manager->processBarcode(u"1"_s, nullptr);
    // The loan fell due at 10:00:00. Moving the clock to 10:00:01 puts it past due, and the
    // manager sees the new time through its lambda.
    now = now.addSecs(1);
    ASSERT_EQ(manager->outstandingLoans().size(), 1u);
    EXPECT_TRUE(manager->isOverdue(*manager->outstandingLoans().front()));
}

TEST_F(LoanManagerFixture, ColumnClickFlipsTheOrder)
{
    comic(u"Beta"_s, u"1"_s);
    comic(u"alpha"_s, u"2"_s);
    comic(u"Gamma"_s, u"3"_s);
    open();
    manager->processBarcodeList({u"1"_s, u"2"_s, u"3"_s});
    manager->sortTable(Table::Outstanding, u"Title"_s);
    // The first click sorts ascending without regard to case; by plain character codes "Beta"
    // would come before "alpha". A second click on the same column reverses the order.
    EXPECT_EQ(titles(Table::Outstanding), (QStringList{u"alpha"_s, u"Beta"_s, u"Gamma"_s}));
    manager->sortTable(Table::Outstanding, u"Title"_s);
    EXPECT_EQ(titles(Table::Outstanding), (QStringList{u"Gamma"_s, u"Beta"_s, u"alpha"_s}));
}

TEST_F(LoanManagerFixture, CancelledEditLeavesTheLoanAsItWasAndNothingToRedo)
{
    model::CBComic* item = comic(u"A"_s, u"1"_s);
    open();
    manager->processBarcode(u"1"_s, nullptr);
    model::CBLoan* loan = manager->outstandingLoans().front();
    const int savesBefore = db.saves;
    editor.returnCode = 0;
    // Changes the loan itself while the editor is open, so a cancelled edit has real changes that
    // the manager must take back.
    editor.beforeClosing = [](model::CBLoan& edited) {
        edited.setValueForKey(u"Note", model::Value(u"changed"_s));
        edited.returnLoan();
    };
    manager->editLoanAt(Table::Outstanding, 0);
    EXPECT_EQ(editor.runs, 1);
    EXPECT_TRUE(loan->valueForKey(u"Note").toString().isEmpty());
    EXPECT_FALSE(loan->isReturned());
    EXPECT_TRUE(db.environment.undo.groups.empty()) << "no undo or redo step is left";
    // A cancelled edit still saves once, after the changes are taken back.
    EXPECT_EQ(db.saves, savesBefore + 1);

    // Confirmed with a return date: the loan moves to the history and is no longer the comic's
    // current loan (Return would offer it again).
    editor.returnCode = 1;
    // The same hook changes the loan again, but with return code 1 the changes stay.
    manager->editLoanAt(Table::Outstanding, 0);
    EXPECT_TRUE(loan->isReturned());
    EXPECT_EQ(lastLoan(item), nullptr);
    EXPECT_EQ(manager->loanHistory(), std::vector<model::CBLoan*>{loan});
    EXPECT_TRUE(manager->outstandingLoans().empty());
}

TEST_F(LoanManagerFixture, StatusTitleNamesTheActiveBarcodeInput)
{
    // `recorded` is the phone status read from the scanner source. `posted` is a status sent by
    // notification afterwards, and nullopt means none is sent.
    struct Case {
        const char* name;
        int recorded;
        int scannerType;
        std::optional<int> posted;
        QString title;
        QString icon;
    };
    // An active phone takes precedence over an attached scanner, as in the first case. When the
    // phone drops out, the attached scanner is named; a posted 4 leaves the title as the recorded
    // values give it.
    const Case cases[] = {
        {"phone server only, CueCat attached", 0, 1, 3, u"TAV Skarp active"_s,
         u"connection-half-16x16"_s},
        {"phone online", 1, 0, std::nullopt, u"TAV Skarp active"_s, u"connection-full-16x16"_s},
        {"phone disconnected, CueCat attached", 0, 1, 2, u"CueCat active"_s,
         u"connection-empty-16x16"_s},
        {"a failed attempt keeps the recorded status", 0, 0, 4, u"No scanner active"_s,
         u"connection-empty-16x16"_s},
        {"nothing", 0, 0, std::nullopt, u"No scanner active"_s, u"connection-empty-16x16"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scanners.phone = c.recorded;
        scanners.type = c.scannerType;
        // Set in every case, even with scanner type 0, so the last two cases also show that a name
        // alone does not make a scanner active.
        scanners.name = u"CueCat"_s;
        // A new manager for each case keeps the status posted in one from reaching the next. It
        // must exist before the post below in order to receive it.
        open();
        if (c.posted)
            db.notifications().post(
                QString::fromLatin1(userfields::kSkarpScannerChangeStatus), nullptr,
                {{QString::fromLatin1(userfields::kScannerStatusKey), *c.posted}});
        EXPECT_EQ(manager->scannerStatusTitle(), c.title);
        EXPECT_EQ(manager->phoneIconName(), c.icon);
    }
}

} // namespace
} // namespace cv::test
