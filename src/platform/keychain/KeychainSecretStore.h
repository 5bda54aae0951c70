#pragma once

#include "foundation/SecretStore.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

namespace cv::platform
{

// Secrets kept in the desktop's keyring (the Secret Service on the session bus). Any thread may
// call; every keyring job runs on the one keyring thread of the process, because the keyring
// library's job queue is not safe to use from several threads at once (a read from a worker while
// the account window wrote on the main thread brought the program down), and because the library
// keeps its bus connection on the thread that first used it: a second store with a thread of its
// own never got an answer. Each call waits for at most
// the time-out. Nothing is ever written to a plain file: a keyring that cannot be reached is a
// failure, never a reason to fall back.
class KeychainSecretStore final : public SecretStore
{
public:
    explicit KeychainSecretStore(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    ~KeychainSecretStore() override;
    KeychainSecretStore(const KeychainSecretStore&) = delete;
    KeychainSecretStore& operator=(const KeychainSecretStore&) = delete;

    std::optional<QString> readSecret(const QString& service,
                                      const QString& account) const override;
    bool writeSecret(const QString& service, const QString& account,
                     const QString& secret) override;
    void removeSecret(const QString& service, const QString& account) override;

    // The last failure's text (for the user); empty when the last call succeeded.
    QString lastError() const;

private:
    // Runs `work` on the keyring's thread and returns when it is done.
    void onKeyringThread(const std::function<void()>& work) const;
    void setLastError(const QString& error) const;

    std::chrono::milliseconds m_timeout;
    mutable std::mutex m_errorMutex;
    mutable QString m_lastError;
};

} // namespace cv::platform
