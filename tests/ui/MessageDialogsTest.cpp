/*
 * Tests small message windows: their button layout, the codes they leave behind, their link and
 * their creation by class name. Modal windows block the caller until they close, so a helper
 * queues the user's action before the run starts and the test reads the return code afterwards.
 * The value of the run says only that the window was closed; which button did it is kept in the
 * window. Links go to a recording opener, so no browser starts.
 */
#include "support/ui/RecordingUrlOpener.h"
#include "ui/CBAboutWindowController.h"
#include "ui/CBCheckboxMessageController.h"
#include "ui/CBLinkLabel.h"
#include "ui/CBURLMessageController.h"
#include "ui/CBWindowControllerRegistry.h"
#include "ui/SharedWindows.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace cv
{
namespace
{

// The step is queued first because showModal does not return until the window closes; the zero
// timer fires once its event loop is running. The step must therefore close the window, or the run
// never ends. Passing the window as context drops the step if the window is destroyed before then.
int runModal(CBWindowController& window, std::function<void()> step)
{
    QTimer::singleShot(0, &window, std::move(step));
    return window.showModal();
}

class URLMessageTest : public ::testing::Test
{
protected:
    // A 400-pixel window with 90-pixel buttons, filled with the given button set.
    void fill(bool onlyOK, bool okCancel, bool yesNo, const QString& url = {})
    {
        // Window and buttons get fixed sizes before the message is set, so the positions expected
        // in the tests follow from 400 and 90 and not from fonts or style.
        message.resize(400, message.height());
        for (QPushButton* b :
             {message.okButton(), message.cancelButton(), message.yesButton(), message.noButton()})
            b->resize(90, b->height());
        message.initWithMessage(QStringLiteral("Your cloud copy is out of date."),
                                QStringLiteral("More info"), url, onlyOK, okCancel, yesNo);
    }

    // Declared before the window that refers to it, so it is built first and destroyed last.
    test::RecordingUrlOpener opener;
    CBURLMessageController message{opener};
};

TEST_F(URLMessageTest, ButtonSetsArePlacedAsARowCentredInTheWindow)
{
    struct Case {
        const char* name;
        bool onlyOK, okCancel, yesNo;
        bool okShown, cancelShown, yesNoShown;
        int okX, cancelX, yesX, noX; // -1: not checked
    };
    // One button is centred at (400 - 90) / 2 = 155. Two buttons with a gap of 10 take 190, so the
    // row starts at (400 - 190) / 2 = 105, and the second button stands at 105 + 90 + 10 = 205.
    // The confirming button is on the right.
    const Case cases[] = {
        {"only OK", true, false, false, true, false, false, 155, -1, -1, -1},
        {"OK and Cancel", false, true, false, true, true, false, 205, 105, -1, -1},
        {"Yes and No", false, false, true, false, false, true, -1, -1, 205, 105},
        {"OK with Yes and No lays out the OK row only", true, false, true, true, false, true, 155,
         -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same window is filled again for each case, so a new set must also hide the buttons
        // left by the one before.
        fill(c.onlyOK, c.okCancel, c.yesNo);
        // The window is never shown here, so isVisible() would be false for each button.
        // isVisibleTo asks whether the button would appear if the window did.
        EXPECT_EQ(message.okButton()->isVisibleTo(&message), c.okShown);
        EXPECT_EQ(message.cancelButton()->isVisibleTo(&message), c.cancelShown);
        EXPECT_EQ(message.yesButton()->isVisibleTo(&message), c.yesNoShown);
        EXPECT_EQ(message.noButton()->isVisibleTo(&message), c.yesNoShown);
        if (c.okX >= 0) {
            EXPECT_EQ(message.okButton()->x(), c.okX);
        }
        if (c.cancelX >= 0) {
            EXPECT_EQ(message.cancelButton()->x(), c.cancelX);
        }
        if (c.yesX >= 0) {
            EXPECT_EQ(message.yesButton()->x(), c.yesX);
        }
        if (c.noX >= 0) {
            EXPECT_EQ(message.noButton()->x(), c.noX);
        }
    }
}

TEST_F(URLMessageTest, LinkIsCentredBelowTheMessage)
{
    fill(true, false, false);
    const QWidget* link = message.linkLabel();
    // Centring needs the link's actual width, which depends on the font, so it is read back rather
    // than written as a number.
    EXPECT_EQ(link->x(), qRound((400 - link->width()) * 0.5));
    // Top to bottom the order is message, link, buttons, with no overlap between neighbours.
    EXPECT_GT(link->y(), message.messageTextField()->geometry().bottom());
    EXPECT_GT(message.okButton()->y(), link->geometry().bottom());
    EXPECT_EQ(message.linkLabel()->text(), QStringLiteral("More info"));
}

TEST_F(URLMessageTest, EachButtonStoresItsCodeAndClosesTheWindow)
{
    struct Case {
        const char* name;
        bool okCancel, yesNo;
        // A function rather than a pointer, because each case creates its dialog later, inside the
        // loop.
        std::function<QPushButton*(CBURLMessageController&)> button;
        int code;
    };
    const Case cases[] = {
        {"OK", true, false, [](auto& m) { return m.okButton(); }, CBURLMessageController::kOK},
        {"Cancel", true, false, [](auto& m) { return m.cancelButton(); },
         CBURLMessageController::kCancel},
        {"Yes", false, true, [](auto& m) { return m.yesButton(); }, CBURLMessageController::kYes},
        {"No", false, true, [](auto& m) { return m.noButton(); }, CBURLMessageController::kNo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBURLMessageController dialog(opener);
        dialog.initWithMessage(QStringLiteral("Sync?"), QStringLiteral("More info"), {}, false,
                               c.okCancel, c.yesNo);
        const int run =
            runModal(dialog, [&] { QTest::mouseClick(c.button(dialog), Qt::LeftButton); });
        // The run gives the same value for all four buttons, so callers must look at returnCode()
        // for the answer.
        EXPECT_EQ(run, CBWindowController::kClosed);
        EXPECT_EQ(dialog.returnCode(), c.code);
    }
    // Fixes the numbers themselves, so that reordering or renumbering the codes fails here even if
    // the names still agree.
    EXPECT_EQ(CBURLMessageController::kOK, 0);
    EXPECT_EQ(CBURLMessageController::kCancel, 1);
    EXPECT_EQ(CBURLMessageController::kYes, 2);
    EXPECT_EQ(CBURLMessageController::kNo, 3);
}

TEST_F(URLMessageTest, ClosingAnswersTheOKCodeButEscapeRefuses)
{
    fill(false, false, true);
    // Closing the window without a button leaves the OK code, even though this set shows only Yes
    // and No.
    EXPECT_EQ(runModal(message, [&] { message.close(); }), CBWindowController::kClosed);
    EXPECT_EQ(message.returnCode(), CBURLMessageController::kOK);

    // Escape must never mean yes: with Yes and No it answers No, with OK and Cancel it cancels.
    runModal(message, [&] { QTest::keyClick(&message, Qt::Key_Escape); });
    EXPECT_EQ(message.returnCode(), CBURLMessageController::kNo);
    // The same window changes from Yes and No to OK and Cancel, so Escape has to follow the set
    // now shown, not the earlier one.
    fill(false, true, false);
    runModal(message, [&] { QTest::keyClick(&message, Qt::Key_Escape); });
    EXPECT_EQ(message.returnCode(), CBURLMessageController::kCancel);
}

TEST_F(URLMessageTest, LinkOpensItsAddressOnlyWhenThereIsOne)
{
    fill(true, false, false, QStringLiteral("https://example.org/sync-help"));
    message.show();
    QTest::mouseClick(message.linkLabel(), Qt::LeftButton);
    ASSERT_EQ(opener.opened().size(), 1);
    EXPECT_EQ(opener.opened().first(), QUrl(QStringLiteral("https://example.org/sync-help")));

    // Filling again without an address must also forget the earlier one. A click then opens
    // nothing and the count stays at 1.
    fill(true, false, false, QString());
    QTest::mouseClick(message.linkLabel(), Qt::LeftButton);
    EXPECT_EQ(opener.opened().size(), 1);
}

TEST(CheckboxMessageTest, ReturnCodeAndCheckboxAfterTheRun)
{
    CBCheckboxMessageController dialog;
    dialog.initWithTitle(QStringLiteral("Overdue loans"), QStringLiteral("Three comics are due."),
                         QStringLiteral("Don't remind me again"), false);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Overdue loans"));
    EXPECT_EQ(dialog.messageTextField()->text(), QStringLiteral("Three comics are due."));
    EXPECT_EQ(dialog.checkboxButton()->text(), QStringLiteral("Don't remind me again"));

    // The box starts unchecked, is ticked, and the window is then committed. Both the code and the
    // tick must still be readable after the window has closed.
    const int run = runModal(dialog, [&] {
        dialog.checkboxButton()->click();
        dialog.commitWindow();
    });
    EXPECT_EQ(run, CBWindowController::kClosed);
    EXPECT_EQ(dialog.returnCode(), 1);
    EXPECT_TRUE(dialog.checkboxButton()->isChecked());

    // Each run starts from "not pressed".
    runModal(dialog, [&] { dialog.close(); });
    EXPECT_EQ(dialog.returnCode(), 0);
    // This commit leaves 1 behind, so the 0 after the cancelled run shows that the code was reset
    // and not merely unchanged.
    runModal(dialog, [&] { dialog.commitWindow(); });
    runModal(dialog, [&] { dialog.cancelWindow(); });
    EXPECT_EQ(dialog.returnCode(), 0);
}

TEST(CheckboxMessageTest, EmptyTextsKeepTheDefaults)
{
    CBCheckboxMessageController dialog;
    // A title is set beforehand to show that an empty one passed later leaves it alone.
    dialog.setWindowTitle(QStringLiteral("Reminder"));
    const QString defaultCheckbox = dialog.checkboxButton()->text();
    dialog.initWithTitle({}, QStringLiteral("Message"), {}, true);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Reminder"));
    EXPECT_EQ(dialog.checkboxButton()->text(), defaultCheckbox);
    // Makes sure the comparison above means something: two empty texts would also be equal.
    EXPECT_FALSE(defaultCheckbox.isEmpty());
    EXPECT_TRUE(dialog.checkboxButton()->isChecked());
}

TEST(AboutWindowTest, ShowsNameAndMinorAndBuildNumbers)
{
    const struct {
        const char* version;
        // The label leaves out the major number, and parts the version lacks count as 0: "4" is
        // shown as ".0.0" and "1.12" as ".12.0".
        const char* shown;
    } cases[] = {{"4.5.3", ".5.3"}, {"4", ".0.0"}, {"1.12", ".12.0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        CBAboutWindowController about(nullptr,
                                      QVersionNumber::fromString(QString::fromLatin1(c.version)));
        EXPECT_EQ(about.appVersion()->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(about.appTitle()->text(), QStringLiteral("Comic Vardex"));
        EXPECT_FALSE(about.imageView()->pixmap().isNull());
    }
}

TEST(SharedWindowsTest, MessageWindowsAreMadeByName)
{
    test::RecordingUrlOpener opener;
    CBWindowControllerRegistry registry;
    // After this call the registry can make windows from names alone, although the link window
    // needs an opener; that is why the opener is handed over here and declared before the
    // registry.
    registerSharedWindows(registry, opener);
    QWidget main;
    for (const char* name :
         {"CBURLMessageController", "CBCheckboxMessageController", "CBAboutWindowController"}) {
        SCOPED_TRACE(name);
        const auto window = registry.modalWindowWithSubClass(QString::fromLatin1(name), &main);
        // Stops before the class name is read through a null pointer if a name is not registered.
        ASSERT_NE(window, nullptr);
        // Qt's class name includes the namespace, while the registry is asked with the bare name,
        // so the prefix is added for the comparison.
        EXPECT_EQ(QString::fromLatin1(window->metaObject()->className()),
                  QStringLiteral("cv::") + QString::fromLatin1(name));
    }
}

} // namespace
} // namespace cv
