// Lending and returning through the document window's real menus over the example database: the
// loan editor that Edit > Lend and Return open, its Cancel question as the user's settings ask
// for it, and the loan manager taking a burst of scanned codes while it is open.

#include "DocumentWindowFixture.h"
#include "ModalDialogs.h"
#include "app/commands/WindowCommands.h"
#include "app/window/WindowDetails.h"
#include "document/BarcodeIntake.h"
#include "document/CBComicDocument.h"
#include "document/DocumentUndoStack.h"
#include "document/MenuValidation.h"
#include "document/UserDefaults.h"
#include "mainwindow/list/SelectionController.h"
#include "mainwindow/menus/MainMenuLayout.h"
#include "mainwindow/widgets/menus/MainMenuBar.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBLoan.h"
#include "model/entities/CBLoaner.h"
#include "model/store/Context.h"
#include "userfields/widgets/LoanManagerWindow.h"
#include "userfields/widgets/LoanWindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;

// Drives lending and returning through the real menu items and checks the outcome on the comic, in
// the context and in the undo history. A test that uses the loan editor first selects a comic with
// selectComicNotLent, because the Lend and Return items work on the selection, and then calls
// inWindow, which arms a handler, triggers the item and comes back once the handler has closed the
// window. The loan manager tests need no selection; they give comics ISBN codes, save, and then
// feed those codes in. Loans are counted against a number taken beforehand, so loans already in
// the example do not matter.
class LoansWindowTest : public DocumentWindowFixture
{
protected:
    void SetUp() override
    {
        writeExample();
        openPackage(2);
    }

    QAction* menuItem(const char* command) const
    {
        // A missing item is reported but does not end the test, so the caller has to check the
        // result for null before using it, as inWindow does.
        QAction* item = parts.commands->menuBar().actionFor(QString::fromLatin1(command));
        EXPECT_NE(item, nullptr) << command;
        return item;
    }

    static model::CBLoan* lastLoan(const model::CBCollectible* comic)
    {
        // Null means that the comic is not out: the cast gives null for an empty LastLoan as well
        // as for an object of another type. The tests below see it become null again after a
        // return, although the loan object itself remains.
        return dynamic_cast<model::CBLoan*>(comic->valueForKey(u"LastLoan").toObject());
    }

    // Selects the first listed comic that is not lent out, or `wanted`, once the list (rebuilt
    // on the event loop after a command) shows it.
    model::CBComic* selectComicNotLent(model::CBComic* wanted = nullptr)
    {
        model::CBComic* found = nullptr;
        int foundRow = -1;
        // Runs again on each poll and starts from row 0, since a rebuild may have moved the rows.
        // It leaves the comic and its row in the two variables above.
        const auto find = [&] {
            for (int row = 0; row < listModel().rowCount(); ++row) {
                auto* comic = dynamic_cast<model::CBComic*>(listModel().objectAt(row));
                // With `wanted` the loan state is ignored, so a comic that has just been lent can
                // be selected again in order to return it.
                if (comic && (wanted ? comic == wanted : lastLoan(comic) == nullptr)) {
                    found = comic;
                    foundRow = row;
                    return true;
                }
            }
            return false;
        };
        // Waiting this way keeps the event loop running, which the list needs for its rebuild; a
        // plain loop here would see the old rows until the time ran out.
        if (!QTest::qWaitFor(find, 5000)) {
            ADD_FAILURE() << "the list shows no such comic";
            return nullptr;
        }
        // The row is used straight after the search that found it, before more events can rebuild
        // the list and make the number stale.
        lists().selection().selectItemByIdx(foundRow);
        // The details follow the selection with a delay, so a command chosen before they show this
        // comic could act on the previous one.
        EXPECT_TRUE(QTest::qWaitFor([&] { return parts.details->currentCollectible() == found; }));
        return found;
    }

    std::size_t storedLoans() const { return session.context()->fetch({u"Loan"_s}).objects.size(); }
    document::DocumentUndoStack& history() { return session.document()->undoStack(); }

    // Chooses the command's item; `answer` works in the window it opens and must close it.
    template <class Window>
    void inWindow(const char* command, std::function<void(Window&)> answer)
    {
        // Tells a command that opened nothing from one whose window was answered. It also stays
        // false when the window has the wrong type, because the assertion in the handler leaves
        // only the handler, not the test.
        bool reached = false;
        // Has to be armed before the trigger below, which returns only when the modal window is
        // closed. The returned object is kept in a variable so that it lives through that call.
        auto modal = test::onNextModal([&](QWidget& shown) {
            auto* window = qobject_cast<Window*>(&shown);
            ASSERT_NE(window, nullptr) << shown.metaObject()->className();
            reached = true;
            answer(*window);
        });
        QAction* item = menuItem(command);
        ASSERT_NE(item, nullptr);
        // Brings the enabled states up to date with the current selection. A disabled action
        // ignores trigger(), so without this step the command could silently do nothing.
        parts.commands->menuBar().validate();
        ASSERT_TRUE(item->isEnabled()) << command;
        item->trigger();
        EXPECT_TRUE(reached) << command << " opened no window";
    }

    static void press(QWidget& window, QDialogButtonBox::StandardButton which)
    {
        // A window may have several button boxes, and button() gives null for a box without the
        // wanted button, so the search goes on until one has it.
        for (auto* box : window.findChildren<QDialogButtonBox*>())
            if (QPushButton* button = box->button(which)) {
                button->click();
                return;
            }
        ADD_FAILURE() << "no such button";
    }
};

TEST_F(LoansWindowTest, LendAndReturnRunTheLoanEditor)
{
    model::CBComic* comic = selectComicNotLent();
    ASSERT_NE(comic, nullptr);
    const std::size_t loansBefore = storedLoans();

    inWindow<userfields::LoanWindow>(document::MenuActions::kLoanItem, [&](auto& window) {
        EXPECT_EQ(window.windowTitle(), u"Loan Comic"_s);
        // The window's type is a template parameter of this generic lambda, so the word `template`
        // is required before findChild for the call to parse.
        auto* loaner = window.template findChild<QComboBox*>(u"loanerComboBox"_s);
        loaner->setEditText(u"Ann Reader"_s);
        // Setting the text from code does not emit editingFinished as leaving the field would, so
        // the signal is sent by hand for whatever reacts to a finished name.
        emit loaner->lineEdit()->editingFinished();
        window.template findChild<QPlainTextEdit*>(u"loanNote"_s)
            ->setPlainText(u"Back by Friday"_s);
        press(window, QDialogButtonBox::Ok);
    });
    // The pointer is kept past the return below: by then LastLoan no longer leads to the loan, and
    // this is the way left to ask whether it is marked as returned.
    model::CBLoan* loan = lastLoan(comic);
    ASSERT_NE(loan, nullptr);
    ASSERT_NE(loan->Loaner(), nullptr);
    EXPECT_EQ(loan->Loaner()->DisplayName(), u"Ann Reader"_s);
    EXPECT_EQ(loan->valueForKey(u"Note").toString(), u"Back by Friday"_s);
    EXPECT_EQ(loan->valueForKey(u"Title").toString(), comic->outlineTitle()) << "as listed";
    EXPECT_FALSE(session.context()->hasChanges()) << "the loan is saved";
    EXPECT_EQ(storedLoans(), loansBefore + 1);

    // Return: the editor shows the loan with today's return date; OK takes the comic back.
    selectComicNotLent(comic);
    inWindow<userfields::LoanWindow>(document::MenuActions::kReturnItem,
                                     [&](auto& window) { press(window, QDialogButtonBox::Ok); });
    EXPECT_EQ(lastLoan(comic), nullptr);
    EXPECT_TRUE(loan->isReturned());
    EXPECT_FALSE(session.context()->hasChanges());
}

// The loan editor leaves the return date empty while the comic is out, and shows the date once
// it is returned.
TEST_F(LoansWindowTest, TheReturnDateIsEmptyUntilTheComicIsReturned)
{
    model::CBComic* comic = selectComicNotLent();
    ASSERT_NE(comic, nullptr);
    inWindow<userfields::LoanWindow>(document::MenuActions::kLoanItem, [&](auto& window) {
        auto* returned = window.template findChild<QDateEdit*>(u"returnDatePicker"_s);
        ASSERT_NE(returned, nullptr);
        // Checks the displayed text, because a date edit holds a valid date even when it looks
        // empty. Trimming lets a text of blanks count as empty.
        EXPECT_TRUE(returned->text().trimmed().isEmpty()) << returned->text().toStdString();
        EXPECT_TRUE(window.template findChild<QLabel*>(u"notReturnedLabel"_s)->isVisible());
        press(window, QDialogButtonBox::Ok);
    });
    ASSERT_NE(lastLoan(comic), nullptr);
    EXPECT_FALSE(lastLoan(comic)->isReturned());

    // The comic is named here because it is lent by now, and a search without an argument would
    // pass over it.
    selectComicNotLent(comic);
    inWindow<userfields::LoanWindow>(document::MenuActions::kReturnItem, [&](auto& window) {
        auto* returned = window.template findChild<QDateEdit*>(u"returnDatePicker"_s);
        EXPECT_EQ(returned->date(), QDate::currentDate());
        EXPECT_FALSE(returned->text().trimmed().isEmpty());
        EXPECT_FALSE(window.template findChild<QLabel*>(u"notReturnedLabel"_s)->isVisible());
        press(window, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(lastLoan(comic), nullptr);
}

TEST_F(LoansWindowTest, CancelAsksBeforeDiscardingOnlyWhenTheSettingSaysSo)
{
    model::CBComic* comic = selectComicNotLent();
    ASSERT_NE(comic, nullptr);
    const std::size_t loansBefore = storedLoans();

    // The setting off: Cancel discards at once, and the new loan is gone with nothing to redo.
    defaults.setValue(u"kPreferencesConfirmOnCancel"_s, 0);
    inWindow<userfields::LoanWindow>(document::MenuActions::kLoanItem, [&](auto& window) {
        // Gives the editor a change to lose. Without one Cancel asks nothing whatever the setting
        // is, as the last part of this test shows, and the check for no question would prove
        // nothing.
        window.template findChild<QPlainTextEdit*>(u"loanNote"_s)->setPlainText(u"x"_s);
        press(window, QDialogButtonBox::Cancel);
    });
    EXPECT_TRUE(alerts.asked().isEmpty());
    EXPECT_EQ(lastLoan(comic), nullptr);
    EXPECT_EQ(storedLoans(), loansBefore);
    // A loan that was merely undone would leave a redo step that could bring it back, so both
    // directions have to be empty.
    EXPECT_FALSE(history().stack().canRedo());
    EXPECT_FALSE(history().stack().canUndo());

    // The setting on: "No" keeps the editor open with the edit; "Yes" discards.
    defaults.setValue(u"kPreferencesConfirmOnCancel"_s, 1);
    selectComicNotLent(comic);
    inWindow<userfields::LoanWindow>(document::MenuActions::kLoanItem, [&](auto& window) {
        window.template findChild<QPlainTextEdit*>(u"loanNote"_s)->setPlainText(u"x"_s);
        // Each answer must be queued before the press that needs it, since the question is asked
        // and answered inside that press.
        alerts.answerNext(0);
        press(window, QDialogButtonBox::Cancel);
        EXPECT_TRUE(window.isVisible());
        alerts.answerNext(1);
        press(window, QDialogButtonBox::Cancel);
    });
    // The list of questions grows over the whole test: none with the setting off, then one for
    // "No" and one for "Yes". The unchanged editor further down must leave it at 2.
    ASSERT_EQ(alerts.asked().size(), 2);
    EXPECT_EQ(alerts.asked()[0].message, u"Cancel edit and discard your changes?"_s);
    EXPECT_EQ(lastLoan(comic), nullptr);
    EXPECT_EQ(storedLoans(), loansBefore);
    EXPECT_FALSE(history().stack().canRedo());

    // Unchanged: no question, whatever the setting.
    selectComicNotLent(comic);
    inWindow<userfields::LoanWindow>(document::MenuActions::kLoanItem, [&](auto& window) {
        press(window, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(alerts.asked().size(), 2);
    EXPECT_EQ(storedLoans(), loansBefore);
}

TEST_F(LoansWindowTest, TheOpenLoanManagerTakesScannedBurstsAndSavesOnClose)
{
    // Three comics not lent, with codes of their own.
    std::vector<model::CBComic*> comics;
    for (model::Object* object : session.context()->fetch({u"Comic"_s}).objects) {
        auto* comic = dynamic_cast<model::CBComic*>(object);
        if (comic && !lastLoan(comic) && comics.size() < 3) {
            // The number comes from the size before the comic is added, so the codes run LN-1,
            // LN-2, LN-3, matching the bursts sent below.
            comic->setValueForKey(u"ISBN", model::Value(u"LN-%1"_s.arg(comics.size() + 1)));
            comics.push_back(comic);
        }
    }
    ASSERT_EQ(comics.size(), 3u);
    // Saving now leaves nothing pending, so changes seen later while the manager is open come from
    // its lending and not from these codes.
    ASSERT_TRUE(session.saveDocument(nullptr));
    const std::size_t loansBefore = storedLoans();
    // An earlier undoable step: the manager's unrecorded lending must not be mixed with it.
    history().setRegistrationEnabled(true);
    history().beginGroup();
    comics.back()->setValueForKey(u"Title", u"Step"_s);
    history().endGroup();
    history().setRegistrationEnabled(false);
    // The title step must be stored too, or it would count as a pending change later. The next
    // line makes sure that saving has not removed it from the history.
    ASSERT_TRUE(session.saveDocument(nullptr));
    ASSERT_TRUE(history().stack().canUndo());

    inWindow<userfields::LoanManagerWindow>(
        mainwindow::MainMenuCommands::kManageLoans, [&](auto& window) {
            EXPECT_TRUE(parts.commands->loans().isLoanManagerOpen());
            // The manager may already list loans from the example, so the test looks for three
            // rows more than this count.
            const int shown = window.outstandingTable()->model()->rowCount();
            // The scanner's burst reaches the open manager through the document's intake.
            parts.commands->addWindow().barcodes().receiveBarcodes({u"LN-1"_s});
            parts.commands->addWindow().barcodes().receiveBarcodes({u"LN-2"_s, u"LN-3"_s});
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return window.outstandingTable()->model()->rowCount() == shown + 3; }, 5000));
            EXPECT_TRUE(session.context()->hasChanges()) << "nothing saved while it is open";
            // Closes the window, which inWindow relies on to get control back, and leads to the
            // save checked below.
            window.commitWindow();
        });
    EXPECT_FALSE(parts.commands->loans().isLoanManagerOpen());
    EXPECT_FALSE(session.context()->hasChanges()) << "saved when the window closed";
    EXPECT_FALSE(history().stack().canUndo()) << "the history starts again after the manager";
    EXPECT_EQ(storedLoans(), loansBefore + 3);
    // All loans of one session share a due date, whether their codes came singly or in the burst
    // of two, so the first loan's date serves for comparison.
    const QDateTime due = lastLoan(comics.front())->DueDate();
    for (model::CBComic* comic : comics) {
        ASSERT_NE(lastLoan(comic), nullptr);
        EXPECT_EQ(lastLoan(comic)->DueDate(), due);
    }

    // Counts again in a freshly opened database, which shows that the loans were stored and not
    // just held in memory. The comic pointers belong to the earlier session and are not used after
    // this.
    reopen(2);
    EXPECT_EQ(storedLoans(), loansBefore + 3);
}

// A scanner types each code into the barcode field and ends it with Return: every code is lent
// and the manager stays open for the next one.
TEST_F(LoansWindowTest, ReturnInTheBarcodeFieldLendsAndKeepsTheManagerOpen)
{
    std::vector<model::CBComic*> comics;
    for (model::Object* object : session.context()->fetch({u"Comic"_s}).objects) {
        auto* comic = dynamic_cast<model::CBComic*>(object);
        if (comic && !lastLoan(comic) && comics.size() < 5) {
            comic->setValueForKey(u"ISBN", model::Value(u"RT-%1"_s.arg(comics.size() + 1)));
            comics.push_back(comic);
        }
    }
    ASSERT_EQ(comics.size(), 5u);
    ASSERT_TRUE(session.saveDocument(nullptr));
    const std::size_t loansBefore = storedLoans();

    inWindow<userfields::LoanManagerWindow>(
        mainwindow::MainMenuCommands::kManageLoans, [&](auto& window) {
            // Clicks and typed keys depend on keyboard focus, which a window has only while it is
            // active.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            auto* loaner = window.template findChild<QComboBox*>(u"loanComboBox"_s);
            QTest::mouseClick(loaner->lineEdit(), Qt::LeftButton);
            QTest::keyClicks(loaner->lineEdit(), u"Sam Scanner"_s);
            auto* field = window.template findChild<QLineEdit*>(u"barcodeField"_s);
            // The click takes the focus away from the loaner's field, which finishes the name just
            // typed before the first code is entered.
            QTest::mouseClick(field, Qt::LeftButton);
            const int shown = window.outstandingTable()->model()->rowCount();
            for (int code = 1; code <= 5; ++code) {
                QTest::keyClicks(field, u"RT-%1"_s.arg(code));
                QTest::keyClick(field, Qt::Key_Return);
                // Return in a line edit can also press a dialog's default button and close the
                // window. The assertion stops the loop then, so no keys go to a closed window.
                ASSERT_TRUE(window.isVisible()) << "Return after code " << code;
                // A code left behind would run into the next one, giving RT-1RT-2, which matches
                // no comic.
                EXPECT_TRUE(field->text().isEmpty()) << "ready for the next code";
            }
            EXPECT_EQ(window.outstandingTable()->model()->rowCount(), shown + 5);
            QTest::mouseClick(window.template findChild<QDialogButtonBox*>()->buttons().first(),
                              Qt::LeftButton);
        });
    EXPECT_EQ(storedLoans(), loansBefore + 5);
    for (model::CBComic* comic : comics) {
        ASSERT_NE(lastLoan(comic), nullptr);
        ASSERT_NE(lastLoan(comic)->Loaner(), nullptr);
        EXPECT_EQ(lastLoan(comic)->Loaner()->DisplayName(), u"Sam Scanner"_s);
    }
    EXPECT_FALSE(session.context()->hasChanges());
}

// The manager's "Loaned To" shows who has each loan, also for loans made just now: through the
// Lend command's editor, through a scan that arrives while the loaner's name is still in the
// field, and through the barcode field; and again once the database is opened anew.
TEST_F(LoansWindowTest, TheManagerShowsWhoHasTheLoansJustMade)
{
    model::CBComic* lentByEditor = selectComicNotLent();
    ASSERT_NE(lentByEditor, nullptr);
    inWindow<userfields::LoanWindow>(document::MenuActions::kLoanItem, [&](auto& window) {
        auto* loaner = window.template findChild<QComboBox*>(u"loanerComboBox"_s);
        QTest::mouseClick(loaner->lineEdit(), Qt::LeftButton);
        QTest::keyClicks(loaner->lineEdit(), u"Ann Reader"_s);
        // The button is clicked from code, which moves no focus, so OK arrives while the typed
        // name is still being edited, unlike in the first test, where the finished signal is sent
        // beforehand.
        press(window, QDialogButtonBox::Ok);
    });
    QStringList lentByCode;
    for (model::Object* object : session.context()->fetch({u"Comic"_s}).objects) {
        auto* comic = dynamic_cast<model::CBComic*>(object);
        // The comic lent through the editor already has a loan and is skipped, so the three titles
        // belong to three different comics.
        if (comic && !lastLoan(comic) && lentByCode.size() < 2) {
            comic->setValueForKey(u"ISBN", model::Value(u"LT-%1"_s.arg(lentByCode.size() + 1)));
            lentByCode << comic->outlineTitle();
        }
    }
    ASSERT_EQ(lentByCode.size(), 2);
    ASSERT_TRUE(session.saveDocument(nullptr));
    // Two parallel lists: the loaner at a position belongs to the title at the same position. They
    // hold plain strings, so they stay usable after the database is reopened.
    const QStringList titles{lentByEditor->outlineTitle(), lentByCode[0], lentByCode[1]};
    const QStringList loaners{u"Ann Reader"_s, u"Sam Scanner"_s, u"Sam Scanner"_s};

    const auto loanedTo = [](const QTableView& table, const QString& title) {
        const QAbstractItemModel& rows = *table.model();
        // Finds the column by its heading, so the order of columns is free. If the heading is
        // missing, the index ends past the last column and the cell reads as empty text, which
        // equals no expected name.
        int column = 0;
        while (column < rows.columnCount() &&
               rows.headerData(column, Qt::Horizontal).toString() != u"Loaned To"_s)
            ++column;
        for (int row = 0; row < rows.rowCount(); ++row)
            for (int other = 0; other < rows.columnCount(); ++other)
                if (rows.index(row, other).data().toString() == title)
                    return rows.index(row, column).data().toString();
        return u"(no row)"_s;
    };
    // Collects the names in the order of `titles`, not of the rows, so sorting in the table cannot
    // upset the comparison with `loaners`.
    const auto shown = [&](const QTableView& table) {
        QStringList names;
        for (const QString& title : titles)
            names << loanedTo(table, title);
        return names;
    };
    inWindow<userfields::LoanManagerWindow>(
        mainwindow::MainMenuCommands::kManageLoans, [&](auto& window) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            auto* loaner = window.template findChild<QComboBox*>(u"loanComboBox"_s);
            QTest::mouseClick(loaner->lineEdit(), Qt::LeftButton);
            QTest::keyClicks(loaner->lineEdit(), u"Sam Scanner"_s);
            // Sent without leaving the loaner's field, so the loan has to take a name whose
            // editing is not finished yet.
            parts.commands->addWindow().barcodes().receiveBarcodes({u"LT-1"_s});
            // Waits just for the row to appear; whose name it shows is checked further down,
            // together with the other two loans.
            EXPECT_TRUE(QTest::qWaitFor([&] {
                return loanedTo(*window.outstandingTable(), lentByCode[0]) != u"(no row)"_s;
            }));
            auto* field = window.template findChild<QLineEdit*>(u"barcodeField"_s);
            QTest::mouseClick(field, Qt::LeftButton);
            QTest::keyClicks(field, u"LT-2"_s);
            QTest::keyClick(field, Qt::Key_Return);
            EXPECT_TRUE(QTest::qWaitFor([&] {
                return shown(*window.outstandingTable()) == loaners;
            })) << shown(*window.outstandingTable()).join(u", "_s).toStdString();
            test::shootScreen(u"s62-ui-loan-manager.png"_s);
            QTest::mouseClick(window.template findChild<QDialogButtonBox*>()->buttons().first(),
                              Qt::LeftButton);
        });
    reopen(2);
    inWindow<userfields::LoanManagerWindow>(
        mainwindow::MainMenuCommands::kManageLoans, [&](auto& window) {
            // Compared at once, without waiting: the names must be there when the manager opens,
            // read from the database and not left over from the typing above.
            EXPECT_EQ(shown(*window.outstandingTable()), loaners);
            window.commitWindow();
        });
}

} // namespace
} // namespace cv::app
