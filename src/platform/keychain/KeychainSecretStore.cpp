#include "platform/keychain/KeychainSecretStore.h"

#include "foundation/ThreadMail.h"

#include <qt6keychain/keychain.h>

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace cv::platform
{

namespace
{

// Runs a job to its end (or the time-out) on the calling thread; true when it finished without
// error. A job still running at the time-out is left to delete itself when it ends: the keyring
// library keeps working on it, and its queue waits for it before the next job starts.
template <typename Job>
bool runJob(std::unique_ptr<Job>& job, std::chrono::milliseconds timeout, QString& error)
{
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job.get(), &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    job->start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished) {
        Job* running = job.release();
        QObject::connect(running, &QKeychain::Job::finished, running, &QObject::deleteLater);
        error = QStringLiteral("The keyring did not answer.");
        return false;
    }
    if (job->error() != QKeychain::NoError) {
        error = job->errorString();
        return false;
    }
    error.clear();
    return true;
}

// The process's one keyring thread, started on first use and joined at exit.
class KeyringThread
{
public:
    static KeyringThread& instance()
    {
        static KeyringThread thread;
        return thread;
    }

    QThread* thread() const { return m_thread.get(); }
    QObject* context() const { return m_context.get(); }

private:
    KeyringThread()
        : m_thread(std::make_unique<QThread>())
        , m_context(std::make_unique<QObject>())
    {
        m_thread->setObjectName(QStringLiteral("keyring"));
        m_context->moveToThread(m_thread.get());
        m_thread->start();
    }

    ~KeyringThread()
    {
        m_thread->quit();
        m_thread->wait();
    }

    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<QObject> m_context; // lives on m_thread
};

} // namespace

KeychainSecretStore::KeychainSecretStore(std::chrono::milliseconds timeout)
    : m_timeout(timeout)
{
}

KeychainSecretStore::~KeychainSecretStore() = default;

void KeychainSecretStore::onKeyringThread(const std::function<void()>& work) const
{
    const KeyringThread& keyring = KeyringThread::instance();
    if (QThread::currentThread() == keyring.thread()) {
        work();
        return;
    }
    QAbstractEventDispatcher* caller = QAbstractEventDispatcher::instance();
    if (!caller) {
        sendToThreadOf(keyring.context(), work, ThreadMailMode::Waiting);
        return;
    }
    // The caller keeps taking its events meanwhile, as it did when the job ran on its own
    // thread, so that a window keeps painting while the keyring is slow to answer.
    std::atomic<bool> done = false;
    sendToThreadOf(keyring.context(), [&work, &done, caller] {
        work();
        done = true;
        caller->wakeUp();
    });
    while (!done)
        caller->processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
}

QString KeychainSecretStore::lastError() const
{
    const std::lock_guard lock(m_errorMutex);
    return m_lastError;
}

void KeychainSecretStore::setLastError(const QString& error) const
{
    const std::lock_guard lock(m_errorMutex);
    m_lastError = error;
}

std::optional<QString> KeychainSecretStore::readSecret(const QString& service,
                                                       const QString& account) const
{
    std::optional<QString> secret;
    onKeyringThread([&] {
        auto job = std::make_unique<QKeychain::ReadPasswordJob>(service);
        job->setKey(account);
        QString error;
        if (runJob(job, m_timeout, error))
            secret = job->textData();
        else if (job && job->error() == QKeychain::EntryNotFound)
            error.clear();
        setLastError(error);
    });
    return secret;
}

bool KeychainSecretStore::writeSecret(const QString& service, const QString& account,
                                      const QString& secret)
{
    bool written = false;
    onKeyringThread([&] {
        auto job = std::make_unique<QKeychain::WritePasswordJob>(service);
        job->setKey(account);
        job->setTextData(secret);
        QString error;
        written = runJob(job, m_timeout, error);
        setLastError(error);
    });
    return written;
}

void KeychainSecretStore::removeSecret(const QString& service, const QString& account)
{
    onKeyringThread([&] {
        auto job = std::make_unique<QKeychain::DeletePasswordJob>(service);
        job->setKey(account);
        QString error;
        if (!runJob(job, m_timeout, error) && job && job->error() == QKeychain::EntryNotFound)
            error.clear();
        setLastError(error);
    });
}

} // namespace cv::platform
