/*
 * Checks how a menu title follows an account looked up in a secret store. The look-up runs on a
 * worker thread and its answer comes back through the event loop, so the tests must let events run
 * before they read the result. Until then the title keeps its last known value. One store answers
 * at once; the other blocks until the test opens it, which holds a look-up in progress for as long
 * as needed.
 */
#include "document/CloudMenuTitle.h"
#include "foundation/InMemorySecretStore.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <QCoreApplication>
#include <QThread>

using namespace cv;
using namespace cv::document;
using namespace Qt::StringLiterals;

namespace
{

const QString kService = u"Comic Vardex Nimbora Sync"_s;
const QString kViewMyCollection = u"View My Collection"_s;
const QString kWhatIsCloud = u"What is TAV Cloud?"_s;

// A keyring that answers only when the test opens its gate, like one waiting to be unlocked.
class GatedSecretStore final : public SecretStore
{
public:
    // The call is counted before it waits, so reads() can show that a look-up has arrived while it
    // is still blocked. Waiting releases the mutex, which lets the test write secrets or open the
    // gate meanwhile.
    std::optional<QString> readSecret(const QString& service, const QString& account) const override
    {
        ++m_reads;
        std::unique_lock lock(m_mutex);
        m_opened.wait(lock, [this] { return m_open; });
        return m_secrets.readSecret(service, account);
    }
    bool writeSecret(const QString& service, const QString& account, const QString& secret) override
    {
        std::lock_guard lock(m_mutex);
        return m_secrets.writeSecret(service, account, secret);
    }
    void removeSecret(const QString& service, const QString& account) override
    {
        std::lock_guard lock(m_mutex);
        m_secrets.removeSecret(service, account);
    }

    // The flag is set under the mutex so that a reader cannot miss it between its test and its
    // sleep. The gate stays open for later reads.
    void open()
    {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_opened.notify_all();
    }
    int reads() const { return m_reads; }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_opened;
    bool m_open = false;
    mutable std::atomic<int> m_reads = 0;
    InMemorySecretStore m_secrets;
};

// Runs the event loop while it waits, which the answers need to be delivered. Returns false if a
// look-up is still running after five seconds.
bool waitForLookups(const CloudMenuTitle& title)
{
    return QTest::qWaitFor([&title] { return !title.isRefreshing(); }, 5000);
}

} // namespace

TEST(CloudMenuTitle, TitleFollowsTheStoredAccount)
{
    struct Case {
        const char* name;
        QString userName;
        QString storedAccount; // empty: no secret stored
        QString title;
    };
    const Case cases[] = {
        {"no account named", QString(), QString(), kWhatIsCloud},
        {"no account named, another stored", QString(), u"reader"_s, kWhatIsCloud},
        {"account named but not stored", u"reader"_s, QString(), kWhatIsCloud},
        {"account named and stored", u"reader"_s, u"reader"_s, kViewMyCollection},
        {"another account stored", u"reader"_s, u"writer"_s, kWhatIsCloud},
    };
    for (const Case& c : cases) {
        // Declared before the title, so it is destroyed after it and outlives a worker that may
        // still be reading.
        InMemorySecretStore secrets;
        if (!c.storedAccount.isEmpty())
            secrets.writeSecret(kService, c.storedAccount, u"secret"_s);
        // Construction itself starts the first look-up; no refresh() is needed.
        CloudMenuTitle title(secrets, [&c] { return c.userName; });
        ASSERT_TRUE(waitForLookups(title)) << c.name;
        EXPECT_EQ(title.title(), c.title) << c.name;
        EXPECT_EQ(title.accountName().isEmpty(), c.title == kWhatIsCloud) << c.name;
    }
    EXPECT_EQ(CloudMenuTitle::keychainServiceName(u"Comic Vardex"_s), kService);
}

TEST(CloudMenuTitle, AnswersTheCachedTitleWhileTheKeyringIsSlow)
{
    GatedSecretStore secrets;
    secrets.writeSecret(kService, u"reader"_s, u"secret"_s);
    CloudMenuTitle title(secrets, [] { return u"reader"_s; });
    // Attached in time although the look-up is already running, because the gate is still closed.
    QSignalSpy changed(&title, &CloudMenuTitle::titleChanged);

    // The look-up waits in the keyring; the menu still gets its title at once.
    EXPECT_TRUE(title.isRefreshing());
    EXPECT_EQ(title.title(), kWhatIsCloud);

    secrets.open();
    ASSERT_TRUE(waitForLookups(title));
    EXPECT_EQ(title.title(), kViewMyCollection);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.first().first().toString(), kViewMyCollection);

    // Unchanged answers do not announce a change; a removed account does.
    title.refresh();
    ASSERT_TRUE(waitForLookups(title));
    // Still the one change from before: the second look-up gave the same title.
    EXPECT_EQ(changed.size(), 1);
    secrets.removeSecret(kService, u"reader"_s);
    title.refresh();
    ASSERT_TRUE(waitForLookups(title));
    EXPECT_EQ(title.title(), kWhatIsCloud);
    EXPECT_EQ(changed.size(), 2);
}

TEST(CloudMenuTitle, TheLatestLookupWins)
{
    InMemorySecretStore secrets;
    secrets.writeSecret(kService, u"reader"_s, u"secret"_s);
    QString userName = u"reader"_s;
    CloudMenuTitle title(secrets, [&userName] { return userName; });
    // Renamed before the first answer arrived: that answer is stale and must not show.
    userName = u"nobody"_s;
    title.refresh();
    // No events have run since construction, so neither answer has been delivered yet. Of the two
    // look-ups just one may be reported, the one for "nobody".
    QSignalSpy refreshed(&title, &CloudMenuTitle::refreshed);
    ASSERT_TRUE(waitForLookups(title));
    EXPECT_EQ(title.title(), kWhatIsCloud);
    EXPECT_EQ(refreshed.size(), 1);
}

TEST(CloudMenuTitle, GoingAwayWhileALookupRunsIsSafe)
{
    GatedSecretStore secrets;
    auto title = std::make_unique<CloudMenuTitle>(secrets, [] { return u"reader"_s; });
    // Waits until the worker is inside the store, so that the destructor really meets a look-up in
    // progress.
    EXPECT_TRUE(QTest::qWaitFor([&secrets] { return secrets.reads() == 1; }, 5000));
    // Opened from another thread while the destructor waits for the worker.
    std::thread opener([&secrets] {
        QThread::msleep(50);
        secrets.open();
    });
    // Blocks until the gate opens, which is why another thread has to open it; the delay there
    // gives this call time to start first.
    title.reset();
    opener.join();
    // The answer posted by the finished worker must find nothing to deliver to.
    QCoreApplication::processEvents();
    // Getting here without a crash or a hang is the result being tested.
    SUCCEED();
}
