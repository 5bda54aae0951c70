// Opening a collection the user opened before stores the window's and the session's state as
// they already are: the settings file is not written again (each write replaces the whole file
// and waits for the disk before the window can show). A setting that does change is written.

#include "DocumentWindowFixture.h"

#include "document/UserDefaults.h"

#include <QFileInfo>

#include <sys/inotify.h>
#include <unistd.h>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;

// Counts the writes of one file as its folder's watch sees them: a write makes a new file and
// renames it over the old one, or writes the file itself, and either names the file once done.
class FileWrites
{
public:
    explicit FileWrites(const QString& path)
        : m_name(QFile::encodeName(QFileInfo(path).fileName()))
        , m_watch(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_watch >= 0)
            inotify_add_watch(m_watch,
                              QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                              IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~FileWrites()
    {
        if (m_watch >= 0)
            ::close(m_watch);
    }
    FileWrites(const FileWrites&) = delete;
    FileWrites& operator=(const FileWrites&) = delete;

    bool watching() const { return m_watch >= 0; }
    int count()
    {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t bytes = ::read(m_watch, buffer, sizeof buffer);
            if (bytes <= 0)
                return m_count;
            for (ssize_t at = 0; at < bytes;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && m_name == event->name)
                    ++m_count;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    QByteArray m_name;
    int m_watch;
    int m_count = 0;
};

const QTemporaryDir& settingsFolder()
{
    static const QTemporaryDir folder;
    return folder;
}

class SettingsAtOpenWindowTest : public DocumentWindowFixture
{
protected:
    SettingsAtOpenWindowTest()
        : DocumentWindowFixture(settingsPath())
    {
    }
    static QString settingsPath()
    {
        return settingsFolder().filePath(
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
            u".plist"_s);
    }
};

TEST_F(SettingsAtOpenWindowTest, ReopeningWritesNoSettingsUntilOneChanges)
{
    writeExample();
    openPackage(1);
    settle();
    session.closeDocument();
    FileWrites writes(settingsPath());
    ASSERT_TRUE(writes.watching());

    openPackage(1);
    settle();
    EXPECT_EQ(writes.count(), 0);

    // A value that changes is still written at once, and once.
    ASSERT_TRUE(defaults.setValue(u"SettingsAtOpenProbe"_s, 1));
    EXPECT_EQ(writes.count(), 1);
    EXPECT_TRUE(defaults.setValue(u"SettingsAtOpenProbe"_s, 1));
    EXPECT_EQ(writes.count(), 1);
    // The same number stored as a text is another value: written as it now is.
    EXPECT_TRUE(defaults.setValue(u"SettingsAtOpenProbe"_s, u"1"_s));
    EXPECT_EQ(writes.count(), 2);
    EXPECT_EQ(document::UserDefaults(settingsPath()).userValue(u"SettingsAtOpenProbe"_s),
              QVariant(u"1"_s));
}

} // namespace
} // namespace cv::app
