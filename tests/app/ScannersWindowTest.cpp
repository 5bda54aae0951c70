// The scanners in the document window over the example database: the toolbar's phone item opens
// the phone link window, the status line's scanner button looks for a reader in the "Scanners"
// dialog, and codes from the phone link and the CueCat reach the window's barcode intake.

#include "DocumentWindowFixture.h"
#include "ModalDialogs.h"
#include "app/commands/WindowCommands.h"
#include "app/lifecycle/AppScanners.h"
#include "app/wiring/WindowPreferences.h"
#include "app/wiring/WindowScanners.h"
#include "document/widgets/CBPreferences2Controller.h"
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/menus/ActionRegistry.h"
#include "scanners/CBSettingsManager.h"
#include "scanners/ScannerNames.h"
#include "scanners/widgets/CBSkarpWindowController.h"

#include "document/UserDefaults.h"
#include "support/scanners/CueCatEncoder.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;

// Drives the scanners through the same entry points the program uses: menu actions and button
// clicks, posted notifications, and key events handed to the scanner filter. The tests work on one
// opened example document and check what comes out in dialogs, alerts, the status line, the
// pending barcodes or the stored defaults. Where a modal dialog is expected, its handler is
// registered first, because the call that opens the dialog does not return until the handler has
// closed it. What a handler sees is copied to locals and checked afterwards.
class ScannersWindowTest : public DocumentWindowFixture
{
protected:
    void SetUp() override
    {
        // The example has to be written before the package is opened, and both before a test asks
        // for window().
        writeExample();
        openPackage();
    }

    QToolButton* statusButton() const
    {
        // Looked up by object name on each call; the result is null when the status bar has no
        // such button, so a test asserts on it before use.
        return window()->statusBar()->findChild<QToolButton*>(u"scannerStatusButton"_s);
    }

    QAction* menuItem(const QString& menuTitle, const QString& itemText) const
    {
        // Menu titles are compared without their '&' mnemonic, so "&Scanners" matches "Scanners",
        // while the item's text has to match exactly, dots included. Null means that either the
        // menu or the item is absent.
        for (QAction* top : window()->menuBar()->actions())
            if (top->menu() && top->text().remove(u'&') == menuTitle)
                for (QAction* item : top->menu()->actions())
                    if (item->text() == itemText)
                        return item;
        return nullptr;
    }
};

// The main menu's Scanners menu looks for a reader and opens the webcam window, which says when
// there is no camera.
TEST_F(ScannersWindowTest, TheScannersMenuFindsAReaderAndOpensTheWebcam)
{
    QString said;
    auto answer = test::onNextModal([&](QWidget& modal) {
        if (auto* text = modal.findChild<QLabel*>(u"scannerDialogText"_s))
            said = text->text();
        // The unnamed lookup takes the first push button found in the dialog. Clicking it ends the
        // dialog, which lets trigger() below return.
        modal.findChild<QPushButton*>()->click();
    });
    QAction* find = menuItem(u"Scanners"_s, u"Find Scanner..."_s);
    ASSERT_NE(find, nullptr);
    find->trigger();
    EXPECT_TRUE(answer->ran());
    EXPECT_EQ(said, u"No Scanner Found"_s);

    QString opened;
    // Starts false, so a missing label fails the test just as a hidden one does. isVisible() is
    // only true while the window itself is shown, so it has to be read before close().
    bool saysNoCamera = false;
    auto webcam = test::onNextModal([&](QWidget& modal) {
        opened = QString::fromLatin1(modal.metaObject()->className());
        if (auto* label = modal.findChild<QLabel*>(u"noCameraLabel"_s))
            saysNoCamera = label->isVisible();
        modal.close();
    });
    QAction* camera = menuItem(u"Scanners"_s, u"Webcam..."_s);
    ASSERT_NE(camera, nullptr);
    camera->trigger();
    EXPECT_TRUE(webcam->ran());
    EXPECT_EQ(opened, u"cv::scanners::CBWebcamScannerController"_s);
    EXPECT_TRUE(saysNoCamera);
}

// A phone message of thousands of characters is no barcode: it is not searched, and the user is
// told why.
TEST_F(ScannersWindowTest, AMessageLongerThanABarcodeIsRefusedWithItsReason)
{
    document::BarcodeIntake& intake = parts.commands->addWindow().barcodes();
    alerts.answerNext(0);
    // The message takes the route of a real phone scan: the code travels in the notification's
    // user info under kObjectKey. The add window was opened beforehand so that there is an intake
    // whose list can be checked for staying empty.
    notifications.post(QString::fromLatin1(scanners::kSkarpScannerMessage), nullptr,
                       {{QString::fromLatin1(scanners::kObjectKey), QString(20000, u'4')}});
    EXPECT_TRUE(intake.pendingBarcodes().isEmpty());
    // The alert may come after post() has returned, so the event loop runs until it is there. The
    // assertion also protects front() below, which must not be called on an empty list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alerts.asked().isEmpty(); }));
    EXPECT_TRUE(alerts.asked().front().message.contains(u"(20000 characters) was not searched"_s))
        << alerts.asked().front().message.toStdString();
}

// A burst of scanned codes that are no barcodes is told in one alert that lists each of them, not
// in an alert per code.
TEST_F(ScannersWindowTest, TheCodesABurstRefusesAreToldInOneAlert)
{
    alerts.answerNext(0);
    // Three different lengths make each refused code recognisable in the message: the 19-digit one
    // must appear as "(19 characters)", and the parenthesis keeps 19 from matching inside a longer
    // number.
    const int lengths[] = {19, 20, 21};
    for (const int length : lengths)
        notifications.post(QString::fromLatin1(scanners::kSkarpScannerMessage), nullptr,
                           {{QString::fromLatin1(scanners::kObjectKey), QString(length, u'4')}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alerts.asked().isEmpty(); }));
    // Long enough for an alert of a later code to have come.
    QTest::qWait(1500);
    ASSERT_EQ(alerts.asked().size(), 1);
    for (const int length : lengths)
        EXPECT_TRUE(alerts.asked().front().message.contains(u"(%1 characters)"_s.arg(length)))
            << alerts.asked().front().message.toStdString();
}

TEST_F(ScannersWindowTest, ThePhoneItemOpensThePhoneLinkWindow)
{
    QString shownStatus;
    QString shownClass;
    auto answer = test::onNextModal([&](QWidget& modal) {
        shownClass = QString::fromLatin1(modal.metaObject()->className());
        // With a window of another class the cast gives null and shownStatus stays empty, so the
        // status check fails along with the class check instead of crashing.
        if (auto* skarp = qobject_cast<scanners::CBSkarpWindowController*>(&modal))
            shownStatus = skarp->connectionStatus();
        modal.close();
    });
    QAction* item = parts.commands->registry().action(u"TAVSkarp"_s);
    item->trigger();
    EXPECT_TRUE(answer->ran());
    EXPECT_EQ(shownClass, u"cv::scanners::CBSkarpWindowController"_s);
    EXPECT_EQ(shownStatus, u"Not Connected"_s);
}

TEST_F(ScannersWindowTest, TheStatusLineShowsTheScannerAndLooksForOneWhenClicked)
{
    ASSERT_NE(statusButton(), nullptr);
    EXPECT_EQ(statusButton()->text(), u"Scanner: none active"_s);
    QString said;
    auto answer = test::onNextModal([&](QWidget& modal) {
        if (auto* text = modal.findChild<QLabel*>(u"scannerDialogText"_s))
            said = text->text();
        modal.findChild<QPushButton*>()->click();
    });
    statusButton()->click();
    EXPECT_TRUE(answer->ran());
    EXPECT_EQ(said, u"No Scanner Found"_s);

    // The button's text follows the connection at once, without the event loop running in between.
    // The CueCat is disconnected again at the end so that the test leaves it as it found it.
    scanners.cueCat().setConnected(true);
    EXPECT_EQ(statusButton()->text(), u"Scanner: CueCat Scanner active"_s);
    scanners.cueCat().setConnected(false);
}

TEST_F(ScannersWindowTest, ScansFromThePhoneAndTheCueCatReachTheBarcodeIntake)
{
    document::BarcodeIntake& intake = parts.commands->addWindow().barcodes();
    // Delivery is synchronous here: the code is pending as soon as post() returns.
    notifications.post(QString::fromLatin1(scanners::kSkarpScannerMessage), nullptr,
                       {{QString::fromLatin1(scanners::kObjectKey), u"9780000000002"_s}});
    EXPECT_EQ(intake.pendingBarcodes(), QStringList{u"9780000000002"_s});

    // The CueCat's keys, as the application's event dispatch offers them.
    scanners.cueCat().setConnected(true);
    // A widget has a window handle only once its native window exists, hence the check before
    // events are aimed at it.
    QWindow* target = window()->windowHandle();
    ASSERT_NE(target, nullptr);
    // Sends a key's press and release and tells whether the filter consumed both. The two results
    // are stored before they are combined, since a direct && would skip the release whenever the
    // press was let through.
    const auto press = [&](int key, const QString& text) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        const bool a = scanners.filterEvent(target, &down);
        const bool b = scanners.filterEvent(target, &up);
        return a && b;
    };
    // F10 opens the scan, the encoded characters follow, and Return ends it. Every character is
    // sent as Key_A with its own text, so the decoding has to go by the event's text and not by
    // its key code.
    EXPECT_TRUE(press(Qt::Key_F10, {}));
    for (const QChar c : test::cueCatScan(u"1"_s, u"E13"_s, u"000000000001"_s))
        EXPECT_TRUE(press(Qt::Key_A, QString(c)));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
    EXPECT_TRUE(scanners.filterEvent(target, &enter));
    // The 12 digits 000000000001 gain their EAN-13 check digit: the last digit has weight 3, 1 x 3
    // = 3, and 7 fills up to 10, giving 0000000000017. It is appended after the phone's code, so
    // the order of scanning is kept.
    EXPECT_EQ(intake.pendingBarcodes(), (QStringList{u"9780000000002"_s, u"0000000000017"_s}));

    // Without a CueCat F10 is the user's.
    scanners.cueCat().setConnected(false);
    QKeyEvent f10(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
    EXPECT_FALSE(scanners.filterEvent(target, &f10));
}

TEST_F(ScannersWindowTest, TheAddWindowsBarcodeTabShowsTheScannerAndOpensTheWebcam)
{
    QString scannerTitle;
    QString webcamClass;
    // Starts true so that the final check fails if the webcam window never opened to set it.
    bool hadSession = true;
    // Declared outside the handler because the answer is created inside it but read after the add
    // window has closed. It stays null when there is no webcam button, which is why it is tested
    // before ran() is called.
    std::unique_ptr<test::ModalAnswer> webcamAnswer;
    auto answer = test::onNextModal([&](QWidget& add) {
        auto* scanner = add.findChild<QPushButton*>(u"scannerButton"_s);
        auto* webcam = add.findChild<QPushButton*>(u"webcamButton"_s);
        if (scanner)
            scannerTitle = scanner->text();
        if (webcam) {
            // A modal opened from within a modal: the inner handler must be registered before the
            // click, and the click returns once the webcam window is closed. Only then is the add
            // window closed.
            webcamAnswer = test::onNextModal([&](QWidget& window) {
                webcamClass = QString::fromLatin1(window.metaObject()->className());
                hadSession = window.findChild<QComboBox*>(u"devicesButton"_s)->count() > 0;
                window.close();
            });
            webcam->click();
        }
        add.close();
    });
    QAction* addComics = nullptr;
    for (QAction* menu : window()->menuBar()->actions())
        if (menu->menu() && menu->text().remove(u'&') == u"Online"_s)
            for (QAction* item : menu->menu()->actions())
                if (item->text() == u"Add Comics..."_s)
                    addComics = item;
    ASSERT_NE(addComics, nullptr);
    addComics->trigger();
    EXPECT_TRUE(answer->ran());
    EXPECT_EQ(scannerTitle, u"Scanner: none active"_s);
    ASSERT_TRUE(webcamAnswer && webcamAnswer->ran());
    EXPECT_EQ(webcamClass, u"cv::scanners::CBWebcamScannerController"_s);
    // No camera here: the window opened with an empty picture.
    EXPECT_FALSE(hadSession);
}

TEST_F(ScannersWindowTest, ThePhoneScannerPageNamesTheServerAndOpensThePhoneLinkWindow)
{
    QString opened;
    bool hadServerBox = false;
    std::unique_ptr<test::ModalAnswer> skarpAnswer;
    auto answer = test::onNextModal([&](QWidget& modal) {
        auto* prefs = qobject_cast<document::CBPreferences2Controller*>(&modal);
        // Any other dialog is closed untouched, so dispatch() can return and the expectations
        // below report the failure instead of the test hanging.
        if (!prefs) {
            modal.close();
            return;
        }
        // The page has to be selected before its widgets are looked up in pageArea().
        prefs->selectPage(60);
        if (auto* server = prefs->pageArea()->findChild<QLineEdit*>(u"kSkarpServer"_s)) {
            hadServerBox = true;
            // The blanks around the name are deliberate: the stored default is expected to be
            // "xmpp.example", trimmed. setText() does not emit editingFinished, so the signal is
            // raised by hand to have the value taken over.
            server->setText(u" xmpp.example "_s);
            emit server->editingFinished();
        }
        if (auto* button = prefs->pageArea()->findChild<QPushButton*>(u"openTAVSkarpSettings:"_s)) {
            skarpAnswer = test::onNextModal([&](QWidget& window) {
                opened = QString::fromLatin1(window.metaObject()->className());
                window.close();
            });
            button->click();
        }
        // The dialog is rejected, yet the server name is expected to be kept: it is stored when
        // editing finishes, not when the dialog is accepted.
        prefs->reject();
    });
    parts.commands->registry().dispatch(QLatin1String(WindowPreferences::kShowPreferences),
                                        nullptr);
    EXPECT_TRUE(answer->ran());
    EXPECT_TRUE(hadServerBox);
    EXPECT_EQ(defaults.stringValue(QLatin1String(AppScanners::kSkarpServer)), u"xmpp.example"_s);
    EXPECT_EQ(opened, u"cv::scanners::CBSkarpWindowController"_s);
    // The window's connect button uses the server named there.
    EXPECT_EQ(scanners.phoneLink().server().domain, u"xmpp.example"_s);
}

// At launch the phone link connects only when the preferences' start setting is exactly 1.
TEST_F(ScannersWindowTest, AtLaunchThePhoneLinkConnectsWhenTheSettingSaysSo)
{
    defaults.setValue(QLatin1String(AppScanners::kSkarpServer), u"localhost"_s);
    defaults.setValue(QLatin1String(AppScanners::kSkarpServerAddress), u"127.0.0.1"_s);
    scanners.phoneSettings().setObjectForKey(
        u"cvtest"_s, QLatin1String(scanners::CBSettingsManager::kPreferencesBuddyID));
    // A retry delay of a minute is longer than the 10 seconds waited below, so the statuses seen
    // come from the first attempt and not from a retry.
    scanners.phoneLink().setRetryDelay(std::chrono::minutes(1));
    QList<int> posted;
    const model::ObserverHandle observer = notifications.addObserver(
        QString::fromLatin1(scanners::kSkarpScannerChangeStatus),
        [&posted](const model::Notification& n) {
            posted.append(n.userInfo.value(QString::fromLatin1(scanners::kObjectKey)).toInt());
        });
    // 2 is tried beside 0 because a plain non-zero test would pass for 0 and wrongly connect for
    // 2.
    for (const int setting : {0, 2}) {
        defaults.setValue(QString::fromLatin1(scanners::kSkarpScannerOnStart), setting);
        scanners.didFinishLaunching();
        EXPECT_FALSE(scanners.phoneLink().isConnecting());
    }
    // Gives a status posted late time to arrive; isConnecting() alone would miss an attempt that
    // starts from the event loop.
    QTest::qWait(200);
    EXPECT_TRUE(posted.isEmpty());

    // With 1 it connects: to nothing here (disconnected), or to a server that does not know this
    // program's certificate trust (disconnected as well), or, were one trusted, to the server.
    defaults.setValue(QString::fromLatin1(scanners::kSkarpScannerOnStart), 1);
    scanners.didFinishLaunching();
    // The outcome arrives through the event loop, so it is waited for, and first() is only reached
    // once the list has an entry.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !posted.isEmpty(); }, 10000));
    EXPECT_TRUE(posted.first() == scanners::CBXMPP::kDisconnected ||
                posted.first() == scanners::CBXMPP::kServerOnly);
    // Ends the link whichever outcome was posted, so that it does not stay active past the test.
    scanners.phoneLink().disconnectXMPP();
}

} // namespace
} // namespace cv::app
