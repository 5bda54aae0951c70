#pragma once

#include "foundation/SecretStore.h"

#include <QString>

#include <chrono>

namespace cv::platform
{

// Secrets kept in the desktop's keyring (the Secret Service on the session bus). Each call waits
// for the keyring in a local event loop, on the calling thread, for at most the time-out; any
// thread may call. Nothing is ever written to a plain file: a keyring that cannot be reached is
// a failure, never a reason to fall back.
class KeychainSecretStore final : public SecretStore
{
public:
    explicit KeychainSecretStore(std::chrono::milliseconds timeout = std::chrono::seconds(20));

    std::optional<QString> readSecret(const QString& service,
                                      const QString& account) const override;
    bool writeSecret(const QString& service, const QString& account,
                     const QString& secret) override;
    void removeSecret(const QString& service, const QString& account) override;

    // The last failure's text (for the user); empty when the last call succeeded.
    QString lastError() const { return m_lastError; }

private:
    std::chrono::milliseconds m_timeout;
    mutable QString m_lastError;
};

} // namespace cv::platform
