/*
 * Checks where the application keeps its files and that asking for a folder also creates it. The
 * expected paths lie under the test home, and the failure case redirects XDG_DATA_HOME for a few
 * calls. Logging goes through a shared debugger, which is switched on before the failing calls and
 * closed before its file is read.
 */
#include "foundation/AppFolders.h"

#include "foundation/CBDebugger.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace folders = cv::AppFolders;

namespace
{

QString supportPath()
{
    return cv::test::testHome() + QStringLiteral("/data/Comic Vardex");
}

// Points XDG_DATA_HOME elsewhere for one test and puts it back afterwards.
class DataHome
{
public:
    explicit DataHome(const QString& path)
        : m_saved(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(path));
    }
    ~DataHome() { qputenv("XDG_DATA_HOME", m_saved); }

private:
    QByteArray m_saved;
};

} // namespace

TEST(AppFolders, FoldersAreMadeUnderTheSupportFolder)
{
    // Starts without the folder, so that its presence afterwards is the work of the calls below.
    QDir(supportPath()).removeRecursively();
    // The folder functions run while this table is being filled, so the folders exist by the time
    // the loop looks for them.
    const struct {
        QString path;
        QString expected;
    } cases[] = {
        {folders::applicationSupportDirectory(), supportPath()},
        {folders::largeImageFolder(), supportPath() + QStringLiteral("/synch/large")},
        {folders::smallImageFolder(), supportPath() + QStringLiteral("/synch/small")},
        {folders::syncTempFolder(), supportPath() + QStringLiteral("/synch")},
        {folders::previewTempFolder(), supportPath() + QStringLiteral("/preview")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.path, c.expected);
        EXPECT_TRUE(QFileInfo(c.expected).isDir()) << c.expected.toStdString();
    }

    const QString example = folders::exampleDBFilePathWithExtension(QStringLiteral("vdxp"));
    EXPECT_EQ(example, supportPath() + QStringLiteral("/Example.vdxp"));
    // Only the path is worked out; no file is made.
    EXPECT_FALSE(QFileInfo::exists(example));
    EXPECT_EQ(folders::desktopFolder(), cv::test::testHome() + QStringLiteral("/Desktop"));
}

// A folder that cannot be made gives an empty path and says why in the debug log.
TEST(AppFolders, FailureGivesEmptyPathAndDebugLine)
{
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("file"));
    // Leaves an empty regular file. Nothing can be created beneath a file, whatever rights the
    // user has, so the calls below are bound to fail.
    QFile(blocker).open(QIODevice::WriteOnly);

    cv::CBDebugger::enableDebugger(true);
    {
        // Lives only in this block, so the variable is back before the last checks, which need the
        // usual support folder.
        const DataHome home(blocker + QStringLiteral("/data"));
        EXPECT_TRUE(folders::applicationSupportDirectory().isEmpty());
        EXPECT_TRUE(folders::largeImageFolder().isEmpty());
        EXPECT_TRUE(folders::exampleDBFilePathWithExtension(QStringLiteral("vdxp")).isEmpty());
    }
    const QString logPath = cv::CBDebugger::defaultFilePath();
    cv::CBDebugger::closeSharedDebugger();
    cv::CBDebugger::enableDebugger(false);

    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    log.close();
    QFile::remove(logPath);
    EXPECT_TRUE(text.contains(QStringLiteral("AppFolders.cpp [")));
    EXPECT_TRUE(text.contains(QStringLiteral("Could not create folder ") + blocker));

    // A file where a folder belongs is no folder either.
    const QString support = folders::applicationSupportDirectory();
    // The other test leaves a folder here, which must go before a file can take its name.
    QDir(support + QStringLiteral("/preview")).removeRecursively();
    QFile(support + QStringLiteral("/preview")).open(QIODevice::WriteOnly);
    EXPECT_TRUE(folders::previewTempFolder().isEmpty());
    // Clears the way for the folder to be created again.
    QFile::remove(support + QStringLiteral("/preview"));
}
