#include "platform/keychain/KeychainSecretStore.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QTimer>

#include <memory>

namespace cv::platform
{

namespace
{

// Runs a job to its end (or the time-out); true when it finished without error.
bool runJob(QKeychain::Job& job, std::chrono::milliseconds timeout, QString& error)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    job.start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished) {
        error = QStringLiteral("The keyring did not answer.");
        return false;
    }
    if (job.error() != QKeychain::NoError) {
        error = job.errorString();
        return false;
    }
    error.clear();
    return true;
}

} // namespace

KeychainSecretStore::KeychainSecretStore(std::chrono::milliseconds timeout)
    : m_timeout(timeout)
{
}

std::optional<QString> KeychainSecretStore::readSecret(const QString& service,
                                                       const QString& account) const
{
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(service);
    job->setKey(account);
    if (!runJob(*job, m_timeout, m_lastError)) {
        if (job->error() == QKeychain::EntryNotFound)
            m_lastError.clear();
        return std::nullopt;
    }
    return job->textData();
}

bool KeychainSecretStore::writeSecret(const QString& service, const QString& account,
                                      const QString& secret)
{
    auto job = std::make_unique<QKeychain::WritePasswordJob>(service);
    job->setKey(account);
    job->setTextData(secret);
    return runJob(*job, m_timeout, m_lastError);
}

void KeychainSecretStore::removeSecret(const QString& service, const QString& account)
{
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(service);
    job->setKey(account);
    if (!runJob(*job, m_timeout, m_lastError) && job->error() == QKeychain::EntryNotFound)
        m_lastError.clear();
}

} // namespace cv::platform
