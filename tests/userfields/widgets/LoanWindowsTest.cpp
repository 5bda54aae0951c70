// The loan windows through their real widgets, offscreen: the loan manager's barcode field,
// buttons, tables, drops and status, and the loan editor's return date and buttons.

#include "document/CommandFixture.h"
#include "document/CommandWindowFakes.h"
#include "support/ui/ManualScheduler.h"
#include "support/ui/ScriptedAlerts.h"
#include "userfields/CBLoanItemController.h"
#include "userfields/CBLoanManagerController.h"
#include "userfields/LoanScannerStatus.h"
#include "userfields/widgets/LoanManagerWindow.h"
#include "userfields/widgets/LoanTableModel.h"
#include "userfields/widgets/LoanWindow.h"

#include "document/UserDefaults.h"
#include "model/core/NotificationCenter.h"
#include "model/entities/CBLoan.h"

#include <QApplication>
#include <QBrush>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace cv::test
{
namespace
{

using namespace Qt::StringLiterals;
using userfields::CBLoanManagerController;
using userfields::LoanTableModel;
using Table = CBLoanManagerController::Table;

// Two clocks run here, both by hand: the scheduler releases delayed work such as the search, and
// now is the time of day the controllers ask for. Moving one does not move the other. The alerts
// are scripted and the manager gets a fake loan editor, so neither opens a real dialog.
struct LoanWindowsFixture : ::testing::Test {
    CommandFixture db;
    ScriptedAlerts alerts;
    ManualScheduler scheduler;
    FakeLoanEditor editor;
    // A fixed time in UTC keeps the tests independent of the machine. The controllers get a lambda
    // that reads this member at each call, so changing it later moves their time too.
    QDateTime now = QDateTime(QDate(2026, 12, 12), QTime(10, 0), Qt::UTC);

    // The barcode goes into the comic's ISBN, which is where the manager finds a typed or scanned
    // code.
    model::CBComic* comic(const QString& title, const QString& barcode)
    {
        model::CBComic* made = db.addComic(title);
        made->setValueForKey(u"ISBN", model::Value(barcode));
        return made;
    }
    template <class T>
    static T* child(QWidget& window, const QString& name)
    {
        T* found = window.findChild<T*>(name);
        // An EXPECT only records the failure, so the null pointer is still returned; the message
        // names the widget that is missing.
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
};

TEST_F(LoanWindowsFixture, ManagerLendsReturnsAndShowsItsTables)
{
    comic(u"Night Watch"_s, u"123"_s);
    comic(u"Moon Girl"_s, u"456"_s);
    CBLoanManagerController controller(
        {db, alerts, scheduler, editor, nullptr, [this] { return now; }});
    // The window works on the controller by reference and is declared after it, so it is destroyed
    // first.
    userfields::LoanManagerWindow window(controller, {});
    window.show();
    // The visibility checks and mouse clicks below need a window that is really shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.objectName(), u"LoanManager"_s);
    QTableView* outstanding = window.outstandingTable();
    QTableView* history = window.historyTable();

    auto* barcode = child<QLineEdit>(window, u"barcodeField"_s);
    auto* loan = child<QPushButton>(window, u"loanButton"_s);
    auto* loaner = child<QComboBox>(window, u"loanComboBox"_s);
    EXPECT_EQ(loan->text(), u"Loan a comic"_s);
    // Typed key by key, so the window's own change handling runs and not just a setter.
    QTest::keyClicks(barcode, u"123"_s);
    EXPECT_FALSE(loan->isEnabled()) << "no loaner chosen yet";
    loaner->setEditText(u"Ann"_s);
    // Setting the text from code does not make a line edit report that editing finished, so the
    // signal is sent by hand; the Loan button is enabled after it.
    emit loaner->lineEdit()->editingFinished();
    EXPECT_TRUE(loan->isEnabled());

    // A period of no days: the new loan is due now, and red a moment later.
    child<QSpinBox>(window, u"nrDays"_s)->setValue(0);
    QTest::mouseClick(loan, Qt::LeftButton);
    // The field is empty again after a loan, ready for the next code.
    EXPECT_TRUE(barcode->text().isEmpty());
    ASSERT_EQ(outstanding->model()->rowCount(), 1);
    // Column 0 holds the barcode and column 2 the loaner.
    EXPECT_EQ(outstanding->model()->index(0, 0).data().toString(), u"123"_s);
    EXPECT_EQ(outstanding->model()->index(0, 2).data().toString(), u"Ann"_s);
    // The loan was made at 10:00 for no days, so at 10:01 it is overdue. The colour is asked of
    // the model afresh and follows the clock without a reload.
    now = now.addSecs(60);
    EXPECT_EQ(outstanding->model()->index(0, 1).data(Qt::ForegroundRole).value<QBrush>().color(),
              QColor(Qt::red));
    EXPECT_EQ(db.saves, 1) << "the typed code's button saves";

    // Return mode shows the Return button in place of Loan.
    child<QComboBox>(window, u"modeSwitch"_s)->setCurrentIndex(1);
    auto* returnButton = child<QPushButton>(window, u"returnButton"_s);
    // Both buttons exist in either mode, so what tells the modes apart is which one is visible.
    EXPECT_TRUE(returnButton->isVisible());
    EXPECT_FALSE(loan->isVisible());
    // The code that lent the comic now returns it, and its row moves from the outstanding table to
    // the history.
    QTest::keyClicks(barcode, u"123"_s);
    QTest::mouseClick(returnButton, Qt::LeftButton);
    EXPECT_EQ(outstanding->model()->rowCount(), 0);
    ASSERT_EQ(history->model()->rowCount(), 1);
    // An invalid variant leaves the text colour to the view, so a loan that was red while
    // outstanding is plain here.
    EXPECT_EQ(history->model()->index(0, 1).data(Qt::ForegroundRole), QVariant())
        << "the history keeps its colours";

    // Column widths follow each other.
    outstanding->setColumnWidth(1, 311);
    EXPECT_EQ(history->columnWidth(1), 311);

    // The search field filters both tables once its delay has passed.
    QTest::keyClicks(child<QLineEdit>(window, u"searchField"_s), u"zzz"_s);
    // Nothing matches "zzz", but the row stays until the scheduler has been moved on by the full
    // delay; real time passing would not release the search.
    EXPECT_EQ(history->model()->rowCount(), 1);
    scheduler.advance(CBLoanManagerController::kSearchDelay);
    EXPECT_EQ(history->model()->rowCount(), 0);
}

TEST_F(LoanWindowsFixture, OutstandingRowsDragOntoTheHistoryOnly)
{
    comic(u"A"_s, u"1"_s);
    comic(u"B"_s, u"2"_s);
    CBLoanManagerController controller(
        {db, alerts, scheduler, editor, nullptr, [this] { return now; }});
    // Lends both comics in one call, before the window exists, so its outstanding table opens with
    // two rows.
    controller.processBarcodeList({u"1"_s, u"2"_s});
    userfields::LoanManagerWindow window(controller, {});
    auto* from = qobject_cast<LoanTableModel*>(window.outstandingTable()->model());
    auto* to = qobject_cast<LoanTableModel*>(window.historyTable()->model());
    ASSERT_TRUE(from && to);
    EXPECT_TRUE(from->flags(from->index(0, 0)) & Qt::ItemIsDragEnabled);
    EXPECT_FALSE(to->flags(to->index(0, 0)) & Qt::ItemIsDragEnabled);

    // The two indexes are in different columns, yet they stand for whole rows, 0 and 1. mimeData
    // leaves its result to the caller, hence the unique_ptr.
    std::unique_ptr<QMimeData> drag(from->mimeData({from->index(0, 0), from->index(1, 2)}));
    // Row and column -1 with no parent mean a drop on the table itself and not on a certain row.
    // The outstanding table turns its own rows away and keeps both.
    EXPECT_FALSE(from->dropMimeData(drag.get(), Qt::MoveAction, -1, -1, {})) << "refused";
    EXPECT_EQ(from->rowCount(), 2);
    // The refused drop has not used up the data, so the same drag can go to the history, which
    // takes both loans and empties the outstanding table.
    EXPECT_TRUE(to->dropMimeData(drag.get(), Qt::MoveAction, -1, -1, {}));
    EXPECT_EQ(from->rowCount(), 0);
    EXPECT_EQ(to->rowCount(), 2);
}

TEST_F(LoanWindowsFixture, StatusButtonFollowsThePhoneLink)
{
    CBLoanManagerController controller(
        {db, alerts, scheduler, editor, nullptr, [this] { return now; }});
    userfields::LoanManagerWindow window(controller, {});
    auto* status = child<QPushButton>(window, u"scannerStatus"_s);
    EXPECT_EQ(status->text(), u"No scanner active"_s);
    // The status goes through the document's notification centre, not to the window directly, so
    // this also proves that something listens. A notification is not kept for later, so the window
    // has to exist before the post.
    db.notifications().post(QString::fromLatin1(userfields::kSkarpScannerChangeStatus), nullptr,
                            {{QString::fromLatin1(userfields::kScannerStatusKey), 3}});
    EXPECT_EQ(status->text(), u"TAV Skarp active"_s);
}

TEST_F(LoanWindowsFixture, EditorClearsTheReturnDateAndCommits)
{
    model::CBComic* item = comic(u"A"_s, u"1"_s);
    auto* loan = dynamic_cast<model::CBLoan*>(db.context().insertNewObject(u"Loan"));
    // Lent five days ago and given back yesterday, so the loan starts out as returned.
    loan->setLoanDate(now.addDays(-5));
    loan->setReturnDate(now.addDays(-1));
    loan->setValueForKey(u"CollectibleHistory",
                         model::Value(static_cast<model::Reflectable*>(item)));

    userfields::CBLoanItemController controller(db.context(), db.defaults(), alerts,
                                                [this] { return now; });
    // The loan is set before the window is built on the controller, so the window opens with its
    // dates.
    controller.setCurrentLoan(loan);
    userfields::LoanWindow window(controller, {});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.objectName(), u"Loan"_s);
    EXPECT_EQ(window.windowTitle(), u"Loan Comic"_s);
    EXPECT_FALSE(child<QPushButton>(window, u"editLoanersButton"_s)->isVisible());
    auto* notReturned = child<QLabel>(window, u"notReturnedLabel"_s);
    // The label shows only while there is no return date, so it starts hidden and appears once the
    // date is cleared.
    EXPECT_FALSE(notReturned->isVisible());
    QTest::mouseClick(child<QPushButton>(window, u"clearReturnDateButton"_s), Qt::LeftButton);
    EXPECT_TRUE(notReturned->isVisible());
    // Clearing changes what the editor holds, not the loan; the loan itself changes with OK.
    EXPECT_TRUE(loan->isReturned()) << "until OK";

    auto* box = window.findChild<QDialogButtonBox*>();
    QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
    // 1 is QDialog::Accepted.
    EXPECT_EQ(window.result(), 1);
    EXPECT_FALSE(loan->isReturned());
    // Committing also makes this loan the comic's last one; nothing above had set that.
    EXPECT_EQ(item->valueForKey(u"LastLoan").toObject(), loan);
}

TEST_F(LoanWindowsFixture, EditorCancelOfAnUnchangedLoanEndsAtOnce)
{
    model::CBComic* item = comic(u"A"_s, u"1"_s);
    auto* loan = dynamic_cast<model::CBLoan*>(db.context().insertNewObject(u"Loan"));
    loan->setValueForKey(u"CollectibleHistory",
                         model::Value(static_cast<model::Reflectable*>(item)));
    // Asking on cancel is switched on, so the missing question below comes from the unchanged loan
    // and not from the preference.
    db.defaults().setValue(u"kPreferencesConfirmOnCancel"_s, 1);
    userfields::CBLoanItemController controller(db.context(), db.defaults(), alerts,
                                                [this] { return now; });
    controller.setCurrentLoan(loan);
    userfields::LoanWindow window(controller, {});
    window.show();
    auto* box = window.findChild<QDialogButtonBox*>();
    QTest::mouseClick(box->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    // 0 is QDialog::Rejected, reached without any alert being answered.
    EXPECT_EQ(window.result(), 0);
    EXPECT_TRUE(alerts.asked().isEmpty());
}

} // namespace
} // namespace cv::test
