/*
 * Drives the shared debug log through its static interface and compares the text that ends up on
 * disk with the exact text expected. A test switches the log on, adds messages, closes it and only
 * then reads the file, since closing writes the stop banner. The log and its file are shared by
 * the tests, so the fixture resets them before and after each one. The last test builds its own
 * debugger on another path and leaves the shared one alone.
 */
#include "foundation/CBDebugger.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

using cv::CBDebugger;

namespace
{

// Both constants must name the same moment. The single-digit month, day, minute and second make
// the text prove zero padding: month 3 has to appear as 03 and second 9 as 09.
const QDateTime kPinnedTime(QDate(2024, 3, 5), QTime(14, 7, 9));
const QString kPinnedText = QStringLiteral("2024-03-05 14:07:09");

QString started()
{
    return QStringLiteral("\n====================== STARTED: %1 ======================\n")
        .arg(kPinnedText);
}

// Ends with a line break while the start banner begins with one, so two runs in one file are
// separated by an empty line.
QString stopped()
{
    return QStringLiteral("\n====================== STOPPED: %1 ======================\n")
        .arg(kPinnedText);
}

// A file that cannot be opened reads as an empty string, so a missing log shows up as a failed
// comparison in the calling test.
QString readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Every test starts with the shared log off, closed, pinned to one time and without a file.
class CBDebuggerTest : public ::testing::Test
{
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    static void reset()
    {
        // Closing has to come before the removal below, because it can still write a stop banner
        // to the file. It also has to accompany switching off, since a log that is already running
        // goes on accepting messages after the switch is cleared.
        CBDebugger::closeSharedDebugger();
        CBDebugger::enableDebugger(false);
        CBDebugger::setClock([] { return kPinnedTime; });
        QFile::remove(CBDebugger::defaultFilePath());
    }

    static QString logPath() { return CBDebugger::defaultFilePath(); }
};

} // namespace

TEST_F(CBDebuggerTest, LivesOnTheDesktopUnderTheProductName)
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    EXPECT_EQ(logPath(), desktop + QStringLiteral("/Comic Vardex - Debug.txt"));
}

TEST_F(CBDebuggerTest, OffWritesNoFile)
{
    for (int i = 0; i < 100; ++i)
        CBDebugger::addDebug(QStringLiteral("unseen"));
    CV_DEBUG(QStringLiteral("unseen"));
    EXPECT_EQ(CBDebugger::sharedDebugger(), nullptr);
    CBDebugger::closeSharedDebugger();
    EXPECT_FALSE(QFile::exists(logPath()));
}

TEST_F(CBDebuggerTest, OnWithoutMessagesLeavesNoFile)
{
    CBDebugger::enableDebugger(true);
    // Asking for the shared object creates it but not its file. The file, and with it both
    // banners, appears with the first message.
    EXPECT_NE(CBDebugger::sharedDebugger(), nullptr);
    CBDebugger::closeSharedDebugger();
    EXPECT_FALSE(QFile::exists(logPath()));
}

// Two runs append to one file, each with its own banners; a line break inside a message is kept.
TEST_F(CBDebuggerTest, RunsAppendWithBanners)
{
    CBDebugger::enableDebugger(true);
    CBDebugger::addDebug(QStringLiteral("first"));
    CBDebugger::addDebug(QStringLiteral("two\nlines"));
    CBDebugger::closeSharedDebugger();
    // The switch is still on after the close, so this message starts a second run with a fresh
    // start banner and appends to the same file.
    CBDebugger::addDebug(QStringLiteral("second run"));
    CBDebugger::closeSharedDebugger();

    const QString run1 = started() + kPinnedText + QStringLiteral(": first\n") + kPinnedText +
                         QStringLiteral(": two\nlines\n") + stopped();
    const QString run2 = started() + kPinnedText + QStringLiteral(": second run\n") + stopped();
    EXPECT_EQ(readAll(logPath()), run1 + run2);
}

TEST_F(CBDebuggerTest, SwitchingOffAfterStartKeepsLogging)
{
    CBDebugger::enableDebugger(true);
    CBDebugger::addDebug(QStringLiteral("on"));
    // The switch decides whether a new log may start, not whether a running one takes messages.
    // "still on" is therefore written, while "after close" finds no running log and a cleared
    // switch, and is dropped.
    CBDebugger::enableDebugger(false);
    CBDebugger::addDebug(QStringLiteral("still on"));
    CBDebugger::closeSharedDebugger();
    CBDebugger::addDebug(QStringLiteral("after close"));

    const QString text = readAll(logPath());
    EXPECT_TRUE(text.contains(QStringLiteral(": still on\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("after close")));
}

TEST_F(CBDebuggerTest, MacroNamesSourceFileAndLine)
{
    CBDebugger::enableDebugger(true);
    // Must stay directly above the macro call: the value is the line number of the next line,
    // which the macro is expected to print.
    const int line = __LINE__ + 1;
    CV_DEBUG(QStringLiteral("value %1").arg(7));
    CBDebugger::closeSharedDebugger();

    const QString expected =
        QStringLiteral("%1: CBDebuggerTest.cpp [%2]: value 7\n").arg(kPinnedText).arg(line);
    EXPECT_TRUE(readAll(logPath()).contains(expected)) << readAll(logPath()).toStdString();
    // A message that holds placeholders of its own is kept as it is.
    EXPECT_EQ(CBDebugger::sourceLine("/a/b/c.cpp", 3, QStringLiteral("%1 %2")),
              QStringLiteral("c.cpp [3]: %1 %2"));
}

TEST_F(CBDebuggerTest, ConcurrentWritersLeaveWholeLines)
{
    constexpr int kThreads = 8;
    constexpr int kLines = 1000;
    CBDebugger::enableDebugger(true);
    std::vector<std::thread> writers;
    // Writes 8 x 1000 = 8000 distinct lines. The pattern below accepts one digit for the thread,
    // so more than ten threads would need a wider pattern.
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                CBDebugger::addDebug(QStringLiteral("thread %1 line %2 %3")
                                         .arg(t)
                                         .arg(i)
                                         .arg(QString(40, QLatin1Char('x'))));
        });
    }
    // Wait for the writers before closing. With the switch still on, a message arriving after the
    // close would open another run.
    for (auto& writer : writers)
        writer.join();
    CBDebugger::closeSharedDebugger();

    const QStringList lines = readAll(logPath()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QRegularExpression whole(QStringLiteral("^%1: thread (\\d) line (\\d+) x{40}$")
                                       .arg(QRegularExpression::escape(kPinnedText)));
    std::set<QString> seen;
    for (const QString& line : lines) {
        // Banner lines start with "=" and carry no message. The empty lines around them were
        // already dropped by the split.
        if (line.startsWith(QLatin1Char('=')))
            continue;
        ASSERT_TRUE(whole.match(line).hasMatch()) << line.toStdString();
        seen.insert(line);
    }
    // The set holds one entry per distinct line, so a lost message makes the count fall short of
    // 8000.
    EXPECT_EQ(seen.size(), size_t(kThreads * kLines));
}

TEST_F(CBDebuggerTest, FallsBackToSupportFolderWithoutDesktop)
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString aside = desktop + QStringLiteral(".aside");
    ASSERT_TRUE(QDir().rename(desktop, aside));
    const QString path = CBDebugger::defaultFilePath();
    // Put the folder back before the checks below, so that a failed expectation cannot leave the
    // desktop renamed for later tests.
    QDir().rename(aside, desktop);

    const QString support = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                            QStringLiteral("/Comic Vardex");
    EXPECT_EQ(path, support + QStringLiteral("/Comic Vardex - Debug.txt"));
}

TEST_F(CBDebuggerTest, UnwritableFileLosesMessagesQuietly)
{
    QTemporaryDir dir;
    // The temporary folder exists but "missing/folder" inside it does not, so the log file cannot
    // be opened. Writing and closing must still return normally.
    CBDebugger debugger(dir.filePath(QStringLiteral("missing/folder/log.txt")));
    debugger.writeDebug(QStringLiteral("lost"));
    debugger.close();
    EXPECT_FALSE(QFile::exists(debugger.filePath()));
}
