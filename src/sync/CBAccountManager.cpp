/*
 * Holds the cloud account's name and password in memory and moves them to and from permanent
 * storage. retrieveLogin() finds the name in the settings and uses it to look up the password in
 * the secret store; saveLogin() writes both back. One mutex guards the two values in memory.
 */
#include "sync/CBAccountManager.h"

#include "foundation/SecretStore.h"

#include <QUrl>

namespace cv::sync
{

using namespace Qt::StringLiterals;

CBAccountManager::CBAccountManager(SecretStore& secrets, QString serviceName, Settings settings)
    : m_secrets(secrets)
    , m_serviceName(std::move(serviceName))
    , m_settings(std::move(settings))
{
}

QString CBAccountManager::tavuserName() const
{
    std::lock_guard lock(m_mutex);
    return m_userName;
}

QString CBAccountManager::tavpassword() const
{
    std::lock_guard lock(m_mutex);
    return m_password;
}

void CBAccountManager::setTavuserName(const QString& name)
{
    std::lock_guard lock(m_mutex);
    m_userName = name;
}

void CBAccountManager::setTavpassword(const QString& password)
{
    std::lock_guard lock(m_mutex);
    m_password = password;
}

bool CBAccountManager::signedIn() const
{
    std::lock_guard lock(m_mutex);
    // Reads the members directly: the mutex is not recursive, so calling tavuserName() under this
    // lock would deadlock.
    return !m_userName.isEmpty() && !m_password.isEmpty();
}

bool CBAccountManager::retrieveLogin()
{
    const QString name =
        m_settings.read ? m_settings.read(QLatin1String(kUserNameKey)).toString() : QString();
    if (m_serviceName.isEmpty() || name.isEmpty())
        return false;
    const std::optional<QString> secret = m_secrets.readSecret(m_serviceName, name);
    if (!secret)
        return false;
    // Locked only now, so a slow secret store does not hold up other threads, and name and
    // password change together.
    std::lock_guard lock(m_mutex);
    m_userName = name;
    m_password = *secret;
    return true;
}

QString CBAccountManager::saveLogin()
{
    const QString name = tavuserName();
    const QString password = tavpassword();
    // Must be read before the new name overwrites it, as it identifies the secret to remove.
    // Renaming "ann" to "bob" stores bob's secret first and then removes ann's; if storing fails,
    // ann's stays.
    const QString previous =
        m_settings.read ? m_settings.read(QLatin1String(kUserNameKey)).toString() : QString();
    if (m_settings.write)
        m_settings.write(name.isEmpty() ? QVariant() : QVariant(name), QLatin1String(kUserNameKey));
    if (name.isEmpty() || password.isEmpty() || m_serviceName.isEmpty())
        return {};
    if (!m_secrets.writeSecret(m_serviceName, name, password))
        return u"The password could not be stored in the keyring. Check that the desktop's "
               u"keyring is running and unlocked, then try again."_s;
    // The old name's secret would otherwise stay in the keyring, unused, for good.
    if (!previous.isEmpty() && previous != name)
        m_secrets.removeSecret(m_serviceName, previous);
    return {};
}

QString CBAccountManager::accountPageAddress(const QString& site, const QString& userName)
{
    if (site.isEmpty())
        return {};
    if (userName.isEmpty())
        return site;
    // Both values go into one arg() call, so a percent sequence within the site is not mistaken
    // for a placeholder. "Ann Lee" becomes "identity=Ann%20Lee".
    return u"%1?identity=%2"_s.arg(site, QString::fromLatin1(QUrl::toPercentEncoding(userName)));
}

} // namespace cv::sync
