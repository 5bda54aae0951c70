/*
 * Keeps secrets in a hash keyed by the pair of service and account, so the same account name under
 * two services stays separate.
 */
#include "foundation/InMemorySecretStore.h"

namespace cv
{

std::optional<QString> InMemorySecretStore::readSecret(const QString& service,
                                                       const QString& account) const
{
    // One lookup serves both the test and the value, and an empty stored secret stays distinct
    // from a missing one.
    const auto found = m_secrets.constFind({service, account});
    if (found == m_secrets.cend())
        return std::nullopt;
    return *found;
}

bool InMemorySecretStore::writeSecret(const QString& service, const QString& account,
                                      const QString& secret)
{
    m_secrets.insert({service, account}, secret);
    return true;
}

void InMemorySecretStore::removeSecret(const QString& service, const QString& account)
{
    m_secrets.remove({service, account});
}

} // namespace cv
