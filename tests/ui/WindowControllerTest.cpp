/*
 * Checks window controllers from creation by the registry through placing, modal runs and sheets,
 * committing of fields and undo keys to the code an ending reports. showModal() blocks, so steps
 * are queued beforehand with a zero timer and have to end the window. FieldWindow is the usual
 * subject: its fields pass values to stored members when editing ends, and its end hook copies
 * those members, which shows what had arrived by then. The placing tests share a main window with
 * a known frame.
 */
#include "foundation/CBDebugger.h"
#include "ui/CBPanel.h"
#include "ui/CBWindowController.h"
#include "ui/CBWindowControllerRegistry.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

namespace cv
{
namespace
{

// Runs `step` once the modal run has started, then answers showModal()'s code.
int runWindowModal(CBWindowController& window, std::function<void()> step)
{
    // The window is the timer's context, so the step is dropped if the window goes first. A step
    // has to end the window, or showModal() does not return.
    QTimer::singleShot(0, &window, std::move(step));
    return window.showModal();
}

// A window with two fields whose values reach the window only when editing of the field ends,
// as bound fields do, and an OK button that never takes the focus.
class FieldWindow : public CBWindowController
{
    Q_OBJECT
public:
    explicit FieldWindow(QWidget* parent = nullptr)
        : CBWindowController(parent)
        , name(new QLineEdit(this))
        , number(new QSpinBox(this))
        , ok(new QPushButton(QStringLiteral("OK"), this))
    {
        number->setRange(0, 1000);
        // With tracking on, valueChanged would fire at each keystroke and the value would arrive
        // before editing ends.
        number->setKeyboardTracking(false);
        // A click on OK then leaves the focus in the field, so no focus change ends the editing;
        // committing has to do that itself.
        ok->setFocusPolicy(Qt::NoFocus);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(name);
        layout->addWidget(number);
        layout->addWidget(ok);
        connect(name, &QLineEdit::editingFinished, this, [this] { storedName = name->text(); });
        connect(number, &QSpinBox::valueChanged, this, [this](int v) { storedNumber = v; });
        connect(ok, &QPushButton::clicked, this, &FieldWindow::commitWindow);
    }

    bool prepareItemForBeginEdit() override
    {
        ++beginCalls;
        return true;
    }
    bool prepareItemForEndEdit() override
    {
        // Snapshots rather than live values: a field committed after this hook would not show up
        // here.
        nameAtEnd = storedName;
        numberAtEnd = storedNumber;
        return true;
    }

    QLineEdit* name;
    QSpinBox* number;
    QPushButton* ok;
    QString storedName;
    int storedNumber = 0;
    QString nameAtEnd;
    // -1 means the end hook has not run; 0 means it ran before a number was stored.
    int numberAtEnd = -1;
    int beginCalls = 0;
};

TEST(WindowControllerTest, ModalRunAnswersTheWayTheWindowEnded)
{
    struct Case {
        const char* name;
        std::function<void(CBWindowController&)> end;
        int expected;
    };
    const Case cases[] = {
        {"commit", [](CBWindowController& w) { w.commitWindow(); }, CBWindowController::kCommitted},
        {"cancel", [](CBWindowController& w) { w.cancelWindow(); }, CBWindowController::kCancelled},
        {"close button", [](CBWindowController& w) { w.close(); }, CBWindowController::kClosed},
        {"escape key", [](CBWindowController& w) { QTest::keyClick(&w, Qt::Key_Escape); },
         CBWindowController::kCancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldWindow window;
        EXPECT_EQ(runWindowModal(window, [&] { c.end(window); }), c.expected);
        EXPECT_FALSE(window.isVisible());
        // Each iteration builds a new window, so one modal run must call the begin hook exactly
        // once.
        EXPECT_EQ(window.beginCalls, 1);
    }
    EXPECT_EQ(CBWindowController::kClosed, -1002);
}

TEST(WindowControllerTest, ModalWindowCanRunAgainAfterEnding)
{
    FieldWindow window;
    EXPECT_EQ(runWindowModal(window, [&] { window.close(); }), CBWindowController::kClosed);
    // The second run has to report its own ending and not the code left by the first.
    EXPECT_EQ(runWindowModal(window, [&] { window.commitWindow(); }),
              CBWindowController::kCommitted);
}

TEST(WindowControllerTest, CommitTakesTheHalfTypedFieldBeforeTheEndHook)
{
    struct Case {
        const char* name;
        bool numberField;
        bool activeWindow; // an inactive window still has a focus field, which must commit too
    };
    const Case cases[] = {
        {"text field", false, true},
        {"number field", true, true},
        {"text field, window inactive", false, false},
        {"number field, window inactive", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldWindow window;
        const int code = runWindowModal(window, [&] {
            if (c.activeWindow) {
                window.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            }
            // The cast gives both branches the common type QWidget*.
            QWidget* field = c.numberField ? static_cast<QWidget*>(window.number) : window.name;
            field->setFocus();
            // Selecting the 0 on display makes the typed 42 replace it instead of joining it.
            if (c.numberField)
                window.number->selectAll();
            QTest::keyClicks(field,
                             c.numberField ? QStringLiteral("42") : QStringLiteral("Sandman"));
            // Nothing has ended the field's editing yet.
            EXPECT_EQ(window.storedNumber, 0);
            EXPECT_TRUE(window.storedName.isEmpty());
            QTest::mouseClick(window.ok, Qt::LeftButton);
        });
        EXPECT_EQ(code, CBWindowController::kCommitted);
        if (c.numberField) {
            EXPECT_EQ(window.numberAtEnd, 42);
        } else {
            EXPECT_EQ(window.nameAtEnd, QStringLiteral("Sandman"));
        }
    }
}

TEST(WindowControllerTest, CancelLeavesTheHalfTypedFieldUncommitted)
{
    FieldWindow window;
    runWindowModal(window, [&] {
        window.number->setFocus();
        window.number->selectAll();
        QTest::keyClicks(window.number, QStringLiteral("42"));
        window.cancelWindow();
    });
    // The end hook ran on cancelling too, since the -1 is gone, but the typed 42 was never stored.
    EXPECT_EQ(window.numberAtEnd, 0);
}

// The main window's frame stands at x 100, y 120 and is 800 by 600 pixels; frame widths are
// what the placing works on, whatever the platform's decorations add.
class CentringTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        // The frame is measured after exposure, because the platform's decorations are not known
        // before.
        const QRect f = main.frameGeometry();
        const QRect g = main.geometry();
        frame = QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(),
                         f.bottom() - g.bottom());
        // setGeometry() takes the area inside the frame, so the margins come off to make the outer
        // rectangle exactly 800 by 600.
        main.setGeometry(QRect(100, 120, 800, 600).marginsRemoved(frame));
        ASSERT_EQ(main.frameGeometry(), QRect(100, 120, 800, 600));
    }
    // Sizes a window so that its frame will be `outer`.
    QSize inner(QSize outer) const { return outer.shrunkBy(frame); }

    QWidget main;
    QMargins frame;
};

TEST_F(CentringTest, DialogIsCentredHorizontallyWithTopEdgesLevel)
{
    CBWindowController dialog(&main);
    dialog.resize(inner({300, 200}));
    dialog.centerOnMainWindow();
    // 100 + (800 - 300) / 2 = 350, and the top is the main window's 120.
    EXPECT_EQ(dialog.pos(), QPoint(350, 120));

    dialog.centerBottomOnMainWindow();
    // Here y is 120 + (600 - 200) / 2 = 320, half way down the main window.
    EXPECT_EQ(dialog.pos(), QPoint(350, 320));

    // The place survives showing: Qt would otherwise centre a dialog on its parent itself.
    dialog.centerOnMainWindow();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.frameGeometry().topLeft(), QPoint(350, 120));
    EXPECT_EQ(dialog.frameGeometry().width(), 300);

    // Once shown, its real frame is used.
    main.move(0, 20);
    dialog.centerOnMainWindow();
    EXPECT_EQ(dialog.frameGeometry().topLeft(), QPoint(250, 20));
}

TEST_F(CentringTest, OddDifferenceRoundsHalfAwayFromZero)
{
    CBWindowController dialog(&main);
    dialog.resize(inner({301, 200})); // (800 - 301) / 2 = 249.5
    dialog.centerOnMainWindow();
    EXPECT_EQ(dialog.x(), 100 + 250);
}

// Centred on a narrower main window near the screen's edge, a wide window would start left of
// the screen; it keeps its left edge on the screen instead.
TEST_F(CentringTest, AWideWindowStaysOnTheScreen)
{
    main.move(0, 0);
    CBWindowController dialog(&main);
    dialog.resize(inner({1290, 600}));
    dialog.centerOnMainWindow();
    // Plain centring would give 0 + (800 - 1290) / 2 = -245 for x.
    EXPECT_EQ(dialog.x(), main.screen()->availableGeometry().left());
    EXPECT_GE(dialog.y(), main.screen()->availableGeometry().top());
}

TEST_F(CentringTest, WindowIsCentredOnTheController)
{
    CBWindowController host;
    host.setGeometry(0, 40, 500, 400);
    QWidget panel;
    panel.resize(100, 50);
    host.centerWindowInCurrentWindow(&panel);
    // (500 - 100) / 2 = 200, with the panel's top level with the host's 40.
    EXPECT_EQ(panel.pos(), QPoint(200, 40));
}

TEST(WindowControllerTest, WithoutMainWindowThePlaceIsLeftAlone)
{
    CBWindowController dialog;
    dialog.setGeometry(30, 40, 300, 200);
    // With no parent there is no main window to place against, so both calls leave the position
    // from setGeometry().
    dialog.centerOnMainWindow();
    dialog.showOnMainWindowWithOrigin(QPoint(5, 5));
    EXPECT_EQ(dialog.pos(), QPoint(30, 40));
}

TEST(WindowControllerTest, DebugLogTellsOfTheRunAndOfAMissingMainWindow)
{
    // Removes an earlier log, so that lines found later come from this run.
    QFile::remove(CBDebugger::defaultFilePath());
    CBDebugger::enableDebugger(true);
    {
        // The inner scope destroys the dialog while logging is still on; its last line, "Dealloc
        // window controller", is written then.
        FieldWindow dialog;
        dialog.setWindowTitle(QStringLiteral("Loans"));
        dialog.centerOnMainWindow();
        runWindowModal(dialog, [&] { dialog.close(); });
    }
    CBDebugger::closeSharedDebugger();
    CBDebugger::enableDebugger(false);

    QFile file(CBDebugger::defaultFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(file.readAll());
    for (const char* line :
         {"There is no main window", "Start runloop: cv::", "\"Loans\"",
          "windowWillClose: ", "Out of runloop: ", "Dealloc window controller: "})
        EXPECT_TRUE(log.contains(QString::fromLatin1(line))) << line;
    file.remove();
}

TEST(WindowControllerTest, UndoKeysActOnTheDatabaseHistory)
{
    QUndoStack history;
    // The commands change nothing; just the stack's index tells whether a key arrived.
    history.push(new QUndoCommand(QStringLiteral("Set")));
    history.push(new QUndoCommand(QStringLiteral("Set again")));
    ASSERT_EQ(history.index(), 2);

    FieldWindow window;
    window.setUndoStack(&history);
    window.setUndoStack(&history); // keys are added once
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // A focused line edit would take the undo keys for its own text, so the focus goes to the
    // button.
    window.ok->setFocusPolicy(Qt::StrongFocus);
    window.ok->setFocus();
    QTest::keySequence(&window, QKeySequence::Undo);
    EXPECT_EQ(history.index(), 1);
    QTest::keySequence(&window, QKeySequence::Redo);
    EXPECT_EQ(history.index(), 2);
}

TEST(WindowControllerTest, PanelGivesTheFocusBackToTheLastTextField)
{
    FieldWindow window;
    CBPanel panel(&window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.ok->setFocusPolicy(Qt::StrongFocus);

    // The order matters: the text field has to have had the focus before the button takes it.
    window.name->setFocus();
    window.ok->setFocus(); // a button is not remembered
    EXPECT_EQ(panel.theFirstResponder(), window.name);
    panel.restoreResponder();
    EXPECT_TRUE(window.name->hasFocus());
}

TEST(WindowControllerTest, RegistryCreatesByClassName)
{
    CBWindowControllerRegistry registry;
    // Registered without a name: the lookup key is the class name without its cv namespace.
    registry.add<FieldWindow>();
    QWidget main;

    EXPECT_TRUE(registry.contains(QStringLiteral("FieldWindow")));
    const auto byName = registry.modalWindowWithSubClass(QStringLiteral("FieldWindow"), &main);
    ASSERT_NE(byName, nullptr);
    EXPECT_NE(qobject_cast<FieldWindow*>(byName.get()), nullptr);
    // True although no modal run took place: the way the registry created the window sets it.
    EXPECT_TRUE(byName->ranAsModal());
    EXPECT_EQ(byName->mainWindow(), &main);

    const auto typed = registry.modalWindowWithSubClass<FieldWindow>(&main);
    EXPECT_NE(typed, nullptr);
    const auto popup =
        registry.nonModalPopupWindowWithSubClass(QStringLiteral("FieldWindow"), &main);
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->ranAsModal());

    EXPECT_EQ(registry.modalWindowWithSubClass(QStringLiteral("NoSuchWindow"), &main), nullptr);
    // A name that is not registered runs nothing and answers as a cancelled window does.
    EXPECT_EQ(
        registry.beginModalWindowWithSubClass(QStringLiteral("NoSuchWindow"), nullptr, {}, &main),
        CBWindowController::kCancelled);
}

TEST(WindowControllerTest, BeginModalTitlesAndRunsTheWindow)
{
    CBWindowControllerRegistry registry;
    QString titleSeen;
    registry.add<FieldWindow>([&titleSeen](QWidget* parent) {
        auto window = std::make_unique<FieldWindow>(parent);
        // Queued while the registry is still creating the window, so it fires inside the modal
        // run, after the title is set. The raw pointer stays valid because the window is also the
        // timer's context.
        QTimer::singleShot(0, window.get(), [w = window.get(), &titleSeen] {
            titleSeen = w->windowTitle();
            w->commitWindow();
        });
        return window;
    });
    QWidget main;
    EXPECT_EQ(registry.beginModalWindowWithSubClass(QStringLiteral("FieldWindow"), nullptr,
                                                    QStringLiteral("Edit"), &main),
              CBWindowController::kCommitted);
    EXPECT_EQ(titleSeen, QStringLiteral("Edit"));
}

TEST(WindowControllerTest, SheetReportsItsCodeAndFreesItself)
{
    struct Case {
        const char* name;
        std::function<void(CBWindowController&)> end;
        int expected;
    };
    // Unlike showModal(), a sheet does not tell cancelling from closing: both report 0, and a
    // commit reports 1.
    const Case cases[] = {
        {"commit", [](CBWindowController& w) { w.commitWindow(); }, 1},
        {"cancel", [](CBWindowController& w) { w.cancelWindow(); }, 0},
        {"closed", [](CBWindowController& w) { w.close(); }, 0},
    };
    CBWindowControllerRegistry registry;
    registry.add<FieldWindow>();
    QWidget main;
    main.resize(600, 400);
    main.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<int> codes;
        // QPointer turns null when the sheet deletes itself, which the last check relies on.
        QPointer<CBWindowController> sheet =
            registry.beginSheetWindowWithSubClass(QStringLiteral("FieldWindow"), &main, nullptr,
                                                  [&codes](int code) { codes.append(code); });
        ASSERT_TRUE(sheet);
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
        EXPECT_FALSE(sheet->ranAsModal());
        c.end(*sheet);
        // The code has arrived once and before the ending call returned.
        EXPECT_EQ(codes, QList<int>{c.expected});
        // A deferred delete waits for an event loop, and none runs here, so it is delivered by
        // hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(sheet.isNull());
    }
}

} // namespace
} // namespace cv

#include "WindowControllerTest.moc"
