// The reminder of overdue loans when a database opens: it asks once per window, only for a loan
// past its due date and only while the user's setting wants it; its box turns it off and its OK
// opens the loan manager.

#include "DocumentWindowFixture.h"
#include "ModalDialogs.h"
#include "document/UserDefaults.h"
#include "model/entities/CBLoan.h"
#include "model/store/Context.h"
#include "ui/CBCheckboxMessageController.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;

constexpr char kNotifyKey[] = "kPreferencesNotifyOverdueLoans";

class OverdueLoansWindowTest : public DocumentWindowFixture
{
protected:
    // The example database with its first comic lent a month ago and due `dueInDays` from now.
    void writeExampleWithLoan(int dueInDays)
    {
        writeExample();
        openPackage(1);
        model::Context& context = *session.context();
        model::Object* comic = context.fetch({u"Comic"_s}).objects.front();
        auto* loan = dynamic_cast<model::CBLoan*>(context.insertNewObject(u"Loan"));
        ASSERT_NE(loan, nullptr);
        loan->autoSetUniqueID();
        const QDateTime now = QDateTime::currentDateTimeUtc();
        loan->setLoanDate(now.addDays(-30));
        loan->setValueForKey(u"DueDate", now.addDays(dueInDays));
        comic->setValueForKey(u"LastLoan", model::Value(static_cast<model::Reflectable*>(loan)));
        loan->setValueForKey(u"CollectibleHistory",
                             model::Value(static_cast<model::Reflectable*>(comic)));
        ASSERT_TRUE(session.saveDocument(nullptr));
        session.closeDocument();
    }
};

TEST_F(OverdueLoansWindowTest, OpeningRemindsOfOverdueLoansOnceAsTheSettingSays)
{
    struct Case {
        const char* name;
        int dueInDays;
        bool notify;
        bool reminded;
        bool tickBox; // the user ticks "Don't notify me about overdue loans"
        bool pressOK; // and presses OK, which opens the loan manager
    };
    const std::vector<Case> cases = {
        {"overdue, OK with the box ticked", -3, true, true, true, true},
        {"overdue, Cancel", -3, true, true, false, false},
        {"due later", 5, true, false, false, false},
        {"reminder switched off", -3, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeExampleWithLoan(c.dueInDays);
        defaults.setValue(QLatin1String(kNotifyKey), c.notify);

        QString title;
        QString message;
        bool managerOpened = false;
        std::unique_ptr<test::ModalAnswer> manager;
        auto reminder = test::onNextModal(
            [&](QWidget& modal) {
                auto* dialog = qobject_cast<CBCheckboxMessageController*>(&modal);
                if (!dialog) {
                    ADD_FAILURE() << modal.metaObject()->className();
                    modal.close();
                    return;
                }
                title = dialog->windowTitle();
                message = dialog->messageTextField()->text();
                if (c.tickBox)
                    QTest::mouseClick(dialog->checkboxButton(), Qt::LeftButton, {},
                                      QPoint(4, dialog->checkboxButton()->height() / 2));
                if (c.pressOK)
                    manager = test::onNextModal([&](QWidget& shown) {
                        managerOpened = shown.inherits("cv::userfields::LoanManagerWindow");
                        shown.close();
                    });
                auto* buttons = dialog->findChild<QDialogButtonBox*>();
                QTest::mouseClick(
                    buttons->button(c.pressOK ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                    Qt::LeftButton);
            },
            1500);
        openPackage(1);
        QTest::qWait(c.reminded ? 50 : 1600);
        EXPECT_EQ(reminder->ran(), c.reminded);
        if (c.reminded) {
            EXPECT_EQ(title, u"Overdue Loans"_s);
            EXPECT_EQ(message,
                      u"There are overdue loans. Would you like to open the loan manager now?"_s);
        }
        if (c.pressOK) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return manager && manager->ran(); }, 3000));
            EXPECT_TRUE(managerOpened);
        }
        EXPECT_EQ(defaults.boolValue(QLatin1String(kNotifyKey)), c.notify && !c.tickBox);

        // The folders are built again: the window has reminded already.
        defaults.setValue(QLatin1String(kNotifyKey), true);
        auto again = test::onNextModal([](QWidget& modal) { modal.close(); }, 500);
        lists().reloadOutlineView();
        QTest::qWait(600);
        EXPECT_FALSE(again->ran()) << "reminded twice in one window";
        session.closeDocument();
        QDir(packagePath).removeRecursively();
    }
}

} // namespace
} // namespace cv::app
