// The loan editor's rules over a real package: the copies written on OK, the outstanding state of
// a cleared return date, and when Cancel asks before it discards.

#include "document/CommandFixture.h"
#include "support/ui/ScriptedAlerts.h"
#include "userfields/CBLoanItemController.h"

#include "document/UserDefaults.h"
#include "model/entities/CBLoan.h"
#include "model/entities/CBLoaner.h"

#include <gtest/gtest.h>

namespace cv::test
{
namespace
{

using namespace Qt::StringLiterals;
using userfields::CBLoanItemController;

// Runs a loan editor controller over a real context, with scripted alert answers and a fixed clock
// so that dates compare exactly. A test lends the fixture's comic, hands the loan to the editor
// through setCurrentLoan, changes the editor's values and finishes with commitWindow or
// cancelWindow. Until commitWindow runs, the loan is expected to keep its old values, so the
// checks before and after that call form the core of the tests. Entities go into key-value writes
// through objectValue, which wraps them by their Reflectable base.
model::Value objectValue(model::Object* object)
{
    return model::Value(static_cast<model::Reflectable*>(object));
}

// Member order matters: the editor is built from db and alerts, so both are declared before it.
// Its clock lambda reads `today` at each call and not a copy.
struct LoanEditorFixture : ::testing::Test {
    CommandFixture db;
    ScriptedAlerts alerts;
    QDateTime today = QDateTime(QDate(2026, 12, 12), QTime(10, 0), Qt::UTC);
    CBLoanItemController editor{db.context(), db.defaults(), alerts, [this] { return today; }};
    model::CBComic* comic = db.addComic(u"Night Watch"_s);

    // A loan of the comic, returned when `returned` is valid.
    model::CBLoan* lend(const QDateTime& returned = {})
    {
        auto* loan = dynamic_cast<model::CBLoan*>(db.context().insertNewObject(u"Loan"));
        loan->autoSetUniqueID();
        loan->setLoanDate(today.addDays(-10));
        loan->setDueDate(today.addDays(-3));
        loan->setValueForKey(u"CollectibleHistory", objectValue(comic));
        // Only an outstanding loan becomes the comic's LastLoan here. A returned one leaves that
        // key alone, so a test can tell when the editor sets it.
        if (returned.isValid())
            loan->setReturnDate(returned);
        else
            comic->setValueForKey(u"LastLoan", objectValue(loan));
        return loan;
    }
};

TEST_F(LoanEditorFixture, TitlesNameTheItem)
{
    EXPECT_EQ(editor.windowTitle(), u"Loan Comic"_s);
    EXPECT_EQ(editor.itemTitle(), u"Comic"_s);
}

TEST_F(LoanEditorFixture, ClearedReturnDateMakesTheLoanOutstandingAndCurrentAgain)
{
    model::CBLoan* loan = lend(today.addDays(-1));
    editor.setCurrentLoan(loan);
    EXPECT_EQ(editor.returnDatePickerDate(), today.addDays(-1));
    editor.clearReturnDate();
    // Today is only what the picker falls back to when there is no date. The commit below must not
    // store it as a return date.
    EXPECT_EQ(editor.returnDatePickerDate(), today) << "the picker shows today";
    EXPECT_TRUE(loan->isReturned()) << "the loan keeps its date until OK";

    editor.commitWindow();
    EXPECT_EQ(editor.returnCode(), 1);
    EXPECT_FALSE(loan->isReturned());
    // lend() did not set LastLoan for this returned loan, so the link can only come from the
    // commit.
    EXPECT_EQ(comic->valueForKey(u"LastLoan").toObject(), loan);
}

TEST_F(LoanEditorFixture, OkWithoutReturnDateKeepsTheLoanOutstanding)
{
    model::CBLoan* loan = lend();
    editor.setCurrentLoan(loan);
    EXPECT_EQ(editor.returnDatePickerDate(), today);
    editor.commitWindow();
    EXPECT_FALSE(loan->isReturned());
    EXPECT_EQ(loan->DueDate(), today.addDays(-3));
}

TEST_F(LoanEditorFixture, CopiesReachTheLoanOnlyOnOk)
{
    model::CBLoan* loan = lend();
    editor.setCurrentLoan(loan);
    // The spaces around the name are dropped: the loan reads "Ann Reader" after the commit.
    editor.chooseLoanerNamed(u"  Ann Reader "_s);
    ASSERT_NE(editor.currentLoaner(), nullptr) << "an unknown name makes a loaner";
    editor.currentLoaner()->setEmail(u"ann@example.org"_s);
    EXPECT_EQ(editor.loanerEmail(), u"ann@example.org"_s);
    editor.setDueDate(today.addDays(7));
    EXPECT_EQ(loan->Loaner(), nullptr);
    EXPECT_EQ(loan->DueDate(), today.addDays(-3));

    editor.commitWindow();
    EXPECT_EQ(loan->Loaner(), editor.currentLoaner());
    EXPECT_EQ(loan->DueDate(), today.addDays(7));
    EXPECT_EQ(loan->loanerString(), u"Ann Reader"_s);
    EXPECT_EQ(editor.loanerNames(), QStringList{u"Ann Reader"_s});

    // The same name again finds that loaner.
    editor.chooseLoanerNamed(u"Ann Reader"_s);
    // Still one loaner in the context, so the second choice reused it. The null name after it
    // clears the choice and makes no nameless loaner.
    EXPECT_EQ(db.context().fetch({u"Loaner"_s}).objects.size(), 1u);
    editor.chooseLoanerNamed(QString());
    EXPECT_EQ(editor.currentLoaner(), nullptr);
}

TEST_F(LoanEditorFixture, CancelAsksOnlyForChangesWhenTheUserWantsToBeAsked)
{
    struct Case {
        const char* name;
        bool change;
        QVariant confirm;
        std::vector<int> answers; // "No" 0, "Yes" 1
        bool asked;
        bool closes;
    };
    // The question needs both a change and a setting of 1. An unset preference, stored as an
    // invalid QVariant, counts as off.
    const Case cases[] = {
        {"unchanged, asking on", false, 1, {}, false, true},
        {"changed, asking off", true, 0, {}, false, true},
        {"changed, asking unset", true, QVariant(), {}, false, true},
        {"changed, asking on, No keeps editing", true, 1, {0}, true, false},
        {"changed, asking on, Yes discards", true, 1, {1}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own script and editor, so asked() starts empty and no answer carries
        // over.
        ScriptedAlerts script;
        for (int answer : c.answers)
            script.answerNext(answer);
        db.defaults().setValue(u"kPreferencesConfirmOnCancel"_s, c.confirm);
        CBLoanItemController cancelled(db.context(), db.defaults(), script,
                                       [this] { return today; });
        model::CBLoan* loan = lend();
        cancelled.setCurrentLoan(loan);
        if (c.change)
            cancelled.setNote(u"Coffee stain on the cover"_s);
        EXPECT_EQ(cancelled.cancelWindow(), c.closes);
        // Must be an ASSERT, since the lines below index asked()[0].
        ASSERT_EQ(script.asked().size(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(script.asked()[0].message, u"Cancel edit and discard your changes?"_s);
            EXPECT_EQ(script.asked()[0].informativeText,
                      u"Are you sure you want to discard the changes you made?"_s);
            EXPECT_EQ(script.asked()[0].buttons, (QStringList{u"No"_s, u"Yes"_s}));
        }
        // After "No" the window stays open, so there is no return code to check yet.
        if (c.closes) {
            EXPECT_EQ(cancelled.returnCode(), 0);
        }
        EXPECT_EQ(loan->DueDate(), today.addDays(-3)) << "Cancel writes no copy";
    }
}

} // namespace
} // namespace cv::test
