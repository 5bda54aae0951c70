/*
 * Checks a message box service, a URL opener and two test doubles, one for questions and one for
 * time. ask() blocks in a modal loop, so the box tests queue a zero timer first, and its callback
 * works on the box from inside that loop. The doubles need no event loop: scripted answers are
 * used up in order, and tasks run inside advance(), which moves a clock of its own.
 */
#include "support/ui/ManualScheduler.h"
#include "support/ui/ScriptedAlerts.h"
#include "ui/DesktopUrlOpener.h"
#include "ui/MessageBoxAlerts.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace cv
{
namespace
{

// Presses the button named `text` in the message box that is about to show.
void pressWhenShown(const QString& text)
{
    // Has to be queued before ask(), whose modal loop then runs it. The text is captured by value
    // because pressWhenShown() has returned by then.
    QTimer::singleShot(0, [text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == text) {
                button->click();
                return;
            }
        }
        // Without this the modal loop would keep ask() from returning and the failed test would
        // hang.
        box->reject();
        FAIL() << "no button " << text.toStdString();
    });
}

TEST(MessageBoxAlertsTest, AnswersTheIndexOfTheButtonPressed)
{
    MessageBoxAlerts alerts;
    const AlertQuestion question{
        AlertStyle::Question,
        QStringLiteral("Replace"),
        QStringLiteral("Replace the cover of Sandman #1?"),
        {},
        {QStringLiteral("Replace"), QStringLiteral("Keep Both"), QStringLiteral("Cancel")},
        0,
        2};
    // The answer is the place in the question's list, here 1 for the second of three, however the
    // platform arranges the buttons on screen.
    pressWhenShown(QStringLiteral("Keep Both"));
    EXPECT_EQ(alerts.ask(question), 1);
    pressWhenShown(QStringLiteral("Replace"));
    EXPECT_EQ(alerts.ask(question), 0);

    // Closing the box counts as its escape button.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_EQ(alerts.ask(question), 2);
}

TEST(MessageBoxAlertsTest, ServerTextsShowAsWritten)
{
    // A message and its explanation quote what a server or a file said: markup in them is text.
    MessageBoxAlerts alerts;
    const QString quoted = QStringLiteral("<b>Refused</b> <a href=\"http://127.0.0.1/x\">here</a>");
    QStringList formats;
    QTimer::singleShot(0, [&formats] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // These are the object names Qt gives the two labels of a message box. A label that is not
        // found counts as markup, so the test fails rather than passing unseen.
        for (const char* name : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
            auto* label = box->findChild<QLabel*>(QLatin1String(name));
            formats << (label && label->textFormat() == Qt::PlainText ? QStringLiteral("plain")
                                                                      : QStringLiteral("markup"));
        }
        box->reject();
    });
    alerts.ask({AlertStyle::Warning,
                QStringLiteral("Sync Error"),
                quoted,
                quoted,
                {QStringLiteral("OK")},
                0,
                0});
    EXPECT_EQ(formats, (QStringList{QStringLiteral("plain"), QStringLiteral("plain")}));
}

TEST(MessageBoxAlertsTest, EscapeDefaultsToTheLastButton)
{
    AlertQuestion question;
    question.buttons = {QStringLiteral("Delete"), QStringLiteral("Cancel")};
    EXPECT_EQ(Alerts::escapeIndex(question), 1);
    question.escapeButton = 7;
    EXPECT_EQ(Alerts::escapeIndex(question), 1);
    question.buttons.clear();
    EXPECT_EQ(Alerts::escapeIndex(question), 0);
}

TEST(DesktopUrlOpenerTest, RefusesAddressesThatAreNotWebPages)
{
    // Link texts come from servers and files: none may start a program or open a local file.
    DesktopUrlOpener opener;
    for (const char* address :
         {"file:///etc/passwd", "javascript:alert(1)", "", "smb://host/share", "/usr/bin/xterm"}) {
        SCOPED_TRACE(address);
        EXPECT_FALSE(opener.openUrl(QUrl(QString::fromLatin1(address))));
    }
}

TEST(ScriptedAlertsTest, AnswersInOrderAndRefusesUnscriptedQuestions)
{
    test::ScriptedAlerts alerts{1, 0};
    AlertQuestion question;
    question.message = QStringLiteral("Save changes?");
    EXPECT_EQ(alerts.ask(question), 1);
    // inform() takes an answer from the script too, here the 0, and is recorded as a question with
    // a single OK button.
    alerts.inform(QStringLiteral("Done"), QStringLiteral("Saved."));
    EXPECT_TRUE(alerts.scriptUsedUp());
    ASSERT_EQ(alerts.asked().size(), 2);
    EXPECT_EQ(alerts.asked().at(1).buttons, QStringList{QStringLiteral("OK")});
    EXPECT_THROW(alerts.ask(question), std::logic_error);
}

TEST(ManualSchedulerTest, RunsDueTasksInTimeOrderAtTheirOwnTime)
{
    test::ManualScheduler scheduler;
    QStringList log;
    auto late = scheduler.singleShot(
        300ms, [&] { log.append(QStringLiteral("late@%1").arg(scheduler.now().count())); });
    auto tick = scheduler.repeating(
        100ms, [&] { log.append(QStringLiteral("tick@%1").arg(scheduler.now().count())); });
    auto early = scheduler.singleShot(50ms, [&] { log.append(QStringLiteral("early")); });

    // Covers 50, 100 and 200 ms but not 300. Each tick reads its own due time from now(), not the
    // 250 at which the advance ends.
    scheduler.advance(250ms);
    EXPECT_EQ(log, (QStringList{"early", "tick@100", "tick@200"}));
    EXPECT_FALSE(early.isPending());
    EXPECT_TRUE(late.isPending());

    tick.cancel();
    scheduler.advance(100ms);
    EXPECT_EQ(log.last(), QStringLiteral("late@300"));
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST(ManualSchedulerTest, DroppedHandleCancelsAndATaskMayCancelItself)
{
    test::ManualScheduler scheduler;
    int runs = 0;
    scheduler.singleShot(10ms, [&] { ++runs; }).cancel();
    {
        auto dropped = scheduler.singleShot(10ms, [&] { ++runs; });
    }
    // release() lets the task outlive its handle, so of the three one-shot tasks this is the one
    // that runs.
    scheduler.singleShot(10ms, [&] { ++runs; }).release();

    // Declared ahead of the task so the callback can cancel it by reference. At 10 ms the released
    // task and the first repeat bring `runs` to 2, the repeat at 20 ms makes it 3 and cancels, and
    // the remaining 80 ms add nothing.
    ScheduledTask selfStopping;
    selfStopping = scheduler.repeating(10ms, [&] {
        if (++runs == 3)
            selfStopping.cancel();
    });
    scheduler.advance(100ms);
    EXPECT_EQ(runs, 3);
}

} // namespace
} // namespace cv
