#pragma once

#include "foundation/SecretStore.h"

#include <QHash>

#include <utility>

namespace cv
{

// A SecretStore that forgets everything when it goes; for tests and for runs without a keyring.
class InMemorySecretStore final : public SecretStore
{
public:
    std::optional<QString> readSecret(const QString& service,
                                      const QString& account) const override;
    bool writeSecret(const QString& service, const QString& account,
                     const QString& secret) override;
    void removeSecret(const QString& service, const QString& account) override;

private:
    QHash<std::pair<QString, QString>, QString> m_secrets;
};

} // namespace cv
