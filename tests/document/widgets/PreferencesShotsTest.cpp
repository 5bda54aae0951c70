#include "document/ConnectionTester.h"
#include "document/IndexNumberProperties.h"
#include "document/UserDefaults.h"
#include "document/widgets/CBPreferences2Controller.h"
#include "document/widgets/CBPreferencesController.h"
#include "foundation/InMemorySecretStore.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>

using namespace cv;
using namespace cv::document;
using namespace Qt::StringLiterals;

namespace
{

// Screenshots of the preferences windows under a real display: run with CV_SCREENSHOT_DIR set to
// the folder that receives them; without it the test does nothing.
void shoot(QWidget& window, const QString& name)
{
    window.resize(window.sizeHint().expandedTo(QSize(760, 520)));
    window.move(40, 40);
    window.show();
    window.raise();
    QTest::qWait(400 + qEnvironmentVariableIntValue("CV_SCREENSHOT_HOLD_MS"));
    const QString folder = qEnvironmentVariable("CV_SCREENSHOT_DIR");
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder + u'/' + name);
}

class NoConnection final : public ConnectionTester
{
public:
    QString testConnectionResult() override { return u"Connection OK"_s; }
};

TEST(PreferencesShots, PagesFortyAndSeventyAndTheOlderWindow)
{
    if (qEnvironmentVariableIsEmpty("CV_SCREENSHOT_DIR") ||
        QGuiApplication::platformName() != u"xcb")
        GTEST_SKIP() << "screenshots only under a real display with CV_SCREENSHOT_DIR";
    // HOME points at a scratch folder for the run, so the standard file is a fresh one.
    auto standard = UserDefaults::openStandard();
    UserDefaults& defaults = *standard;
    IndexNumberProperties properties(defaults, nullptr);

    CBPreferences2Controller window(PrefWindowServices(defaults, &properties));
    window.setWindowTitle(u"Preferences"_s);
    window.selectPage(40);
    shoot(window, u"prefs-page40.png"_s);
    window.selectPage(70);
    shoot(window, u"prefs-page70.png"_s);
    window.hide();

    InMemorySecretStore secrets;
    NoConnection tester;
    CBPreferencesController older(PrefWindowServices(defaults, &properties), secrets, &tester,
                                  {u"https://cloud.test/"_s, u"https://maker.test"_s});
    shoot(older, u"prefs-older.png"_s);
}

} // namespace
