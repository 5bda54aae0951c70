#pragma once

#include <QString>

#include <optional>

namespace cv
{

// Passwords kept outside the settings files, by service and account: the desktop's keyring in
// the product, memory in tests. Implementations never log a secret.
class SecretStore
{
public:
    virtual ~SecretStore() = default;

    // Nothing when no secret is stored for that service and account.
    virtual std::optional<QString> readSecret(const QString& service,
                                              const QString& account) const = 0;
    // False when the secret could not be kept.
    virtual bool writeSecret(const QString& service, const QString& account,
                             const QString& secret) = 0;
    virtual void removeSecret(const QString& service, const QString& account) = 0;
};

} // namespace cv
