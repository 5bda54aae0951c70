/*
 * Runs the application's start-up and shutdown as a user's launches would, and checks what they
 * leave in the settings, the package on disk, the debug log and the recorded windows and browser.
 * The fixture packs an empty database into an archive that stands in for the shipped example, and
 * a launch object builds the settings, session and lifecycle for one run. Start-up has three steps
 * in a fixed order, and tests that need to act between them call the steps themselves. Runs in one
 * test share the home folder, so what one stores there is what a later one finds.
 */
#include "app/lifecycle/ApplicationLifecycle.h"
#include "AppTestSupport.h"
#include "app/lifecycle/AppKeys.h"
#include "app/lifecycle/CommandLine.h"
#include "app/lifecycle/ExampleDatabase.h"
#include "app/session/DocumentSession.h"
#include "app/session/RecentDocuments.h"
#include "document/BundleInfo.h"
#include "document/DatabasePackage.h"
#include "document/DocumentPreferences.h"
#include "document/DocumentSchema.h"
#include "document/PreferenceKeys.h"
#include "document/QuickSearch.h"
#include "document/UserDefaults.h"
#include "foundation/CBDebugger.h"
#include "foundation/PropertyList.h"
#include "foundation/ZipArchive.h"
#include "model/core/NotificationCenter.h"
#include "model/store/Context.h"
#include "model/store/SchemaMapping.h"
#include "model/store/Store.h"
#include "online/OnlineSettings.h"
#include "support/ui/RecordingUrlOpener.h"

#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace cv::app
{
namespace
{

using document::UserDefaults;

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// Makes an empty database package at `path`.
void makePackage(const QString& path)
{
    document::DocumentPreferences preferences;
    document::PackageError error;
    const auto store = document::DatabasePackage(path).create(
        document::documentSchemaMapping().schema(), preferences, document::BundleInfo::userSeed(),
        &error);
    // ASSERT_TRUE returns from this function alone, which is why it must be void. A caller's next
    // lines still run after a failure, with the test already marked as failed.
    ASSERT_TRUE(store) << error.message.toStdString();
}

// Reads the file on disk, not a session's copy. When no value can be read the result is an empty
// map, so checking that a key is missing proves little unless another key is found as well.
QVariantMap packagePreferences(const QString& path)
{
    return PropertyList::read(path + QStringLiteral("/preferences.plist"))
        .value_or(QVariant())
        .toMap();
}

// Gives an empty string when the file can't be opened, so a missing log fails the checks that look
// for text in it.
QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// One run of the application: its settings, the open database and the start-up and shutdown,
// with the windows and the browser recorded.
struct Launch {
    // With an empty `exampleArchive` the run has no example to unpack, and a first start then
    // opens no database.
    explicit Launch(const QString& exampleArchive)
        : lifecycle(
              {defaults, session, urls, nullptr, ExampleDatabase::examplePath(), exampleArchive})
    {
    }

    // Settings come first, since the later steps work with them. A test that opens a database
    // during the launch does so between the second and the third step, and so can't use this
    // method.
    void start(bool debugLog = false)
    {
        lifecycle.setupDefaults();
        lifecycle.willFinishLaunching(debugLog);
        lifecycle.didFinishLaunching();
    }

    // The order of these members matters: the session is built from the notifications, settings
    // and presenter, and the lifecycle from the settings, session and opener. Each must stand
    // below what it is given, and is then destroyed before it.
    UserDefaults defaults{UserDefaults::standardFilePath()};
    test::RecordingPresenter presenter;
    model::NotificationCenter notifications;
    DocumentSession session{notifications, defaults, presenter};
    test::RecordingUrlOpener urls;
    ApplicationLifecycle lifecycle;
};

class ApplicationLifecycleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The package is staged outside the home folder, so the example's own path stays empty
        // until a launch unpacks the archive there.
        const QString staged = stage.filePath(QStringLiteral("Example.vdxp"));
        makePackage(staged);
        archive = stage.filePath(QStringLiteral("Example.zip"));
        ASSERT_TRUE(
            writeZipArchiveFromFolder(archive, staged, QStringLiteral("Example.vdxp")).ok());
    }

    void TearDown() override
    {
        // The debugger belongs to the whole process. Left open or enabled, it would carry one
        // test's log into the next test.
        CBDebugger::closeSharedDebugger();
        CBDebugger::enableDebugger(false);
        // A launch keeps debug lines quiet for the process; the next test starts as Qt does.
        QLoggingCategory::setFilterRules(QString());
    }

    std::unique_ptr<Launch> launch() { return std::make_unique<Launch>(archive); }

    test::FreshHome home;
    QTemporaryDir stage;
    QString archive;
};

// The messages the process writes while it lives; each line led by its kind.
class CapturedMessages
{
public:
    // Qt takes a plain function as its handler, so the lines and the previous handler are static.
    // Only one object may live at a time: a second would save `keep` as the previous handler and
    // lose the real one.
    CapturedMessages() { s_previous = qInstallMessageHandler(&CapturedMessages::keep); }
    ~CapturedMessages()
    {
        qInstallMessageHandler(s_previous);
        s_lines.clear();
    }
    // A copy's destructor would put the old handler back and clear the lines while the first
    // object was still in use.
    CapturedMessages(const CapturedMessages&) = delete;
    CapturedMessages& operator=(const CapturedMessages&) = delete;

    const QStringList& lines() const { return s_lines; }

private:
    static void keep(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        // Indexed by QtMsgType, whose values are not in order of severity: information is 4, after
        // fatal at 3, so it comes last here.
        const char* kinds[] = {"debug", "warning", "critical", "fatal", "info"};
        // A single call fills both places, so a "%1" inside the message itself is not replaced.
        s_lines.append(QStringLiteral("%1: %2").arg(QLatin1String(kinds[type]), message));
    }
    static inline QtMessageHandler s_previous = nullptr;
    static inline QStringList s_lines;
};

// A run without the debug log writes no debug or information lines where a user's terminal or
// session log gathers them: a quick search, which notes its predicate, writes nothing.
TEST_F(ApplicationLifecycleTest, ALaunchWithoutTheDebugLogWritesNoDebugLines)
{
    auto run = launch();
    // Declared after the run, so it is destroyed first and the handler is back before the run is
    // torn down. Messages from building the run are not captured.
    const CapturedMessages messages;
    run->start(false);
    ASSERT_NE(run->session.context(), nullptr);
    document::quickSearchPredicate(run->session.context(), QStringLiteral("heron"));
    // Warnings and worse may appear; only lines led by "debug: " or "info: " fail the test.
    EXPECT_TRUE(
        messages.lines().filter(QRegularExpression(QStringLiteral("^(debug|info): "))).isEmpty())
        << messages.lines().join(u'\n').toStdString();
}

TEST_F(ApplicationLifecycleTest, FirstLaunchUnpacksAndOpensTheExampleAndCountsOne)
{
    auto run = launch();
    run->start();

    const QString example = ExampleDatabase::examplePath();
    EXPECT_TRUE(example.startsWith(home.path() + QStringLiteral("/data/Comic Vardex/")));
    EXPECT_TRUE(QFile::exists(example + QStringLiteral("/Comic_data")));
    EXPECT_EQ(run->lifecycle.runCount(), 1);
    EXPECT_EQ(run->session.openDocumentPath(), example);
    // A plain "loading" also shows that opening the example was not announced as a migration.
    EXPECT_EQ(run->presenter.calls, (QStringList{QStringLiteral("loading"), QStringLiteral("hide"),
                                                 QStringLiteral("window:Example.vdxp")}));
    EXPECT_EQ(run->defaults.stringValue(key(AppKeys::kLastOpenFileURL)),
              QUrl::fromLocalFile(example).toString());
    EXPECT_TRUE(run->urls.opened().isEmpty()); // the maker's site is not set

    run->lifecycle.willTerminate();
    EXPECT_FALSE(run->session.hasOpenDocument());
    // The first three calls belong to the start-up checked above, so what follows index 2 came
    // from quitting.
    EXPECT_EQ(run->presenter.calls.mid(3),
              (QStringList{QStringLiteral("terminate"), QStringLiteral("close")}));
    // The count survived in the settings file.
    EXPECT_EQ(UserDefaults(UserDefaults::standardFilePath()).integerValue(key(AppKeys::kRunCount)),
              1);
}

TEST_F(ApplicationLifecycleTest, SecondLaunchReopensTheLastDatabaseAndCountsTwo)
{
    const QString mine = home.path() + QStringLiteral("/Mine.vdxp");
    {
        // The inner block destroys the first run before the second is built, as two launches in a
        // row would be. Opening the second package without closing the example first makes it the
        // last database used.
        auto first = launch();
        first->start();
        makePackage(mine);
        document::PackageError error;
        ASSERT_TRUE(first->session.openDocument(mine, &error));
        first->lifecycle.willTerminate();
    }
    auto second = launch();
    second->start();
    EXPECT_EQ(second->lifecycle.runCount(), 2);
    EXPECT_EQ(second->session.openDocumentPath(), mine);
    // A single window entry shows that the example was not opened on the way to the last database.
    EXPECT_EQ(second->presenter.calls.filter(QStringLiteral("window:")),
              QStringList{QStringLiteral("window:Mine.vdxp")});
    EXPECT_EQ(RecentDocuments::paths(second->defaults).value(0), mine);
}

TEST_F(ApplicationLifecycleTest, AGoneLastDatabaseGivesWayToTheExample)
{
    {
        UserDefaults defaults(UserDefaults::standardFilePath());
        defaults.setValue(
            key(AppKeys::kLastOpenFileURL),
            QUrl::fromLocalFile(home.path() + QStringLiteral("/Gone.vdxp")).toString());
    }
    auto run = launch();
    run->start();
    EXPECT_EQ(run->session.openDocumentPath(), ExampleDatabase::examplePath());
}

TEST_F(ApplicationLifecycleTest, WithoutAnExampleArchiveNoDatabaseOpens)
{
    Launch run{QString()};
    run.start();
    EXPECT_FALSE(run.session.hasOpenDocument());
    EXPECT_FALSE(QFile::exists(ExampleDatabase::examplePath()));
    // The launch is counted even though no database opened.
    EXPECT_EQ(run.lifecycle.runCount(), 1);
    run.lifecycle.willTerminate(); // nothing to close
    EXPECT_TRUE(run.presenter.calls.isEmpty());
}

TEST_F(ApplicationLifecycleTest, ADatabaseOpenedAtLaunchIsKeptAndLosesItsOldSplitSizes)
{
    const QString given = home.path() + QStringLiteral("/Given.vdxp");
    makePackage(given);
    {
        document::DocumentPreferences preferences;
        preferences.readOrCreate(given, {}, QStringLiteral("1"));
        // The package and the user's settings get different split sizes under the same key, so the
        // checks below can tell which of the two was removed: the package's goes, the user's
        // stays.
        preferences.setValue(key(AppKeys::kLayoutSizes), QVariantMap{{QStringLiteral("0"), 1}});
        ASSERT_TRUE(preferences.savePreferencesToFile());
    }
    auto run = launch();
    run->defaults.setValue(key(AppKeys::kLayoutSizes), QVariantMap{{QStringLiteral("2"), 2}});
    // The steps are called one by one so that the database opens before the last of them, which
    // must then keep it instead of opening the example.
    run->lifecycle.setupDefaults();
    run->lifecycle.willFinishLaunching(false);
    document::PackageError error;
    ASSERT_TRUE(run->session.openDocument(given, &error));
    run->lifecycle.didFinishLaunching();

    EXPECT_EQ(run->session.openDocumentPath(), given);
    EXPECT_FALSE(
        QFile::exists(ExampleDatabase::examplePath() + QStringLiteral("/preferences.plist")) &&
        run->presenter.calls.contains(QStringLiteral("window:Example.vdxp")));
    EXPECT_FALSE(run->session.preferences()->value(key(AppKeys::kLayoutSizes)).isValid());
    EXPECT_TRUE(run->defaults.value(key(AppKeys::kLayoutSizes)).isValid());
    EXPECT_TRUE(run->defaults.boolValue(key(AppKeys::kLayoutSizesDeleted)));
}

TEST_F(ApplicationLifecycleTest, OnlyTheFirstLaunchOpensTheInstallPage)
{
    for (int launchNumber = 1; launchNumber <= 2; ++launchNumber) {
        auto run = launch();
        // Set before the start, because the page is opened during it, and in both passes, so that
        // a missing site can't be why the second opens nothing.
        run->defaults.setValue(key(OnlineSettingsKeys::kMakerSite),
                               QStringLiteral("http://127.0.0.1:9"));
        run->start();
        if (launchNumber == 1)
            EXPECT_EQ(
                run->urls.opened(),
                QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:9/comic/installcompleted.php"))});
        else
            EXPECT_TRUE(run->urls.opened().isEmpty());
        run->lifecycle.willTerminate();
    }
}

TEST_F(ApplicationLifecycleTest, OlderSettingsAreConvertedOnce)
{
    struct Case {
        QVariant stored;
        int renumbered;
    };
    // An unset value counts as 0. 0 becomes 1, 1 becomes 2, and the larger values tried, 2 and 5,
    // become 0.
    const Case cases[] = {{QVariant(), 1}, {0, 1}, {1, 2}, {2, 0}, {5, 0}};
    for (const Case& c : cases) {
        // Each case needs a home of its own, or the first case's conversion would already count as
        // done for the next.
        test::FreshHome own;
        Launch run{QString()};
        run.defaults.setValue(key(AppKeys::kDownloadBackCover), c.stored);
        run.defaults.setValue(QStringLiteral("kSearchPreferencesIncludeTrailerLinks"), true);
        run.start();
        EXPECT_EQ(run.defaults.intValue(key(AppKeys::kDownloadBackCover)), c.renumbered)
            << c.stored.toString().toStdString();
        // The value stored as true under the old key comes out as the number 1 under the new one.
        EXPECT_EQ(run.defaults.value(QStringLiteral("kSearchPreferencesUpdateTrailerLinks")), 1);
        // Nothing was stored for the front cover, so the conversion must not write a value of the
        // user's own for it.
        EXPECT_FALSE(
            run.defaults.userValue(QStringLiteral("kSearchPreferencesUpdateFrontCover")).isValid());

        // A second conversion would show in every case, since no result maps to itself: a stored 1
        // becomes 2, and converting that again would give 0. The first run was never told to quit,
        // so its result must be kept without that.
        Launch again{QString()};
        again.start();
        EXPECT_EQ(again.defaults.intValue(key(AppKeys::kDownloadBackCover)), c.renumbered);
    }
}

TEST_F(ApplicationLifecycleTest, TheFirstTemplateUpgradeReplacesThePreviewTemplateOnce)
{
    auto run = launch();
    run->defaults.setValue(key(AppKeys::kDefaultPreviewTemplate), QStringLiteral("Mine"));
    run->lifecycle.setupDefaults();
    EXPECT_EQ(run->defaults.stringValue(key(AppKeys::kDefaultPreviewTemplate)),
              QStringLiteral("Tarnel Compact"));
    EXPECT_EQ(run->defaults.stringValue(key(AppKeys::kDefaultDetailTemplate)),
              QStringLiteral("Lumbrant"));
    // Putting the user's choice back and running the same step again shows that the upgrade is
    // remembered and leaves later choices alone.
    run->defaults.setValue(key(AppKeys::kDefaultPreviewTemplate), QStringLiteral("Mine"));
    run->lifecycle.setupDefaults();
    EXPECT_EQ(run->defaults.stringValue(key(AppKeys::kDefaultPreviewTemplate)),
              QStringLiteral("Mine"));
}

TEST_F(ApplicationLifecycleTest, QuittingClearsTheStatusFilterAndSavesTheDatabase)
{
    auto run = launch();
    run->start();
    // The filter is set both in the user's settings and in the package's preferences, because
    // quitting has to clear it from both.
    run->defaults.setValue(key(AppKeys::kCollectionStatusGroup), 1);
    run->session.preferences()->setValue(key(AppKeys::kCollectionStatusGroup), 1);
    // Finding this marker on disk proves that quitting wrote the preferences; without it, the
    // missing filter key could just mean that no file was read.
    run->session.preferences()->setValue(QStringLiteral("kQuitMarker"), QStringLiteral("kept"));
    run->lifecycle.willTerminate();

    EXPECT_FALSE(run->defaults.contains(key(AppKeys::kCollectionStatusGroup)));
    const QVariantMap stored = packagePreferences(ExampleDatabase::examplePath());
    EXPECT_FALSE(stored.contains(key(AppKeys::kCollectionStatusGroup)));
    EXPECT_EQ(stored.value(QStringLiteral("kQuitMarker")), QStringLiteral("kept"));
    EXPECT_EQ(stored.value(key(document::DocumentKeys::kDatabaseVersion)).toString(),
              document::BundleInfo::databaseVersionText());
}

TEST_F(ApplicationLifecycleTest, TheDebugLogOptionWritesTheBannersAndClosesTheLogLast)
{
    // The option goes through the real parser, so the test covers the way from the command line to
    // the log.
    const LaunchOptions options = parseLaunchOptions({QStringLiteral("--debug-log")});
    auto run = launch();
    run->start(options.debugLog);
    const QString logPath = CBDebugger::defaultFilePath();
    EXPECT_EQ(logPath, home.path() + QStringLiteral("/Desktop/Comic Vardex - Debug.txt"));
    run->lifecycle.willTerminate();
    CV_DEBUG(QStringLiteral("after quitting")); // must not open the log again

    const QString log = readAll(logPath);
    // Exactly one start banner also means the line written after quitting did not begin a new log.
    EXPECT_EQ(log.count(QStringLiteral("====================== STARTED: ")), 1)
        << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("====================== STOPPED: ")), 1);
    const qsizetype closed = log.indexOf(QStringLiteral("mainWindowDocument closed"));
    // indexOf gives -1 for text that is missing, so being above 0 means the text is there and
    // something stands before it.
    EXPECT_GT(log.indexOf(QStringLiteral("Installing Example DB")), 0);
    EXPECT_GT(closed, 0);
    // The stop banner must follow the closing of the database, so that the log still records the
    // shutdown.
    EXPECT_GT(log.indexOf(QStringLiteral("STOPPED")), closed);
    EXPECT_FALSE(log.contains(QStringLiteral("after quitting")));
}

TEST_F(ApplicationLifecycleTest, WithoutTheOptionNoLogIsWritten)
{
    auto run = launch();
    run->start(false);
    run->lifecycle.willTerminate();
    // The path is the one the previous test expects of the debugger, written out here without
    // asking it.
    EXPECT_FALSE(QFile::exists(home.path() + QStringLiteral("/Desktop/Comic Vardex - Debug.txt")));
}

} // namespace
} // namespace cv::app
