#include "document/CloudMenuTitle.h"

#include "foundation/CBDebugger.h"
#include "foundation/ProductNames.h"
#include "foundation/SecretStore.h"
#include "foundation/ThreadHandoff.h"

#include <QMetaObject>

#include <functional>

namespace cv::document
{

namespace
{

// Orders the look-up's making (on the calling thread) before its run on the pool's worker, and
// the worker's end before the wait in the destructor: Qt's own locks, which do both, are not
// seen by the thread checks.
const char kLookupHandoff = 0;

} // namespace

CloudMenuTitle::CloudMenuTitle(const SecretStore& secrets, UserNameSource userName, QObject* parent)
    : QObject(parent)
    , m_secrets(secrets)
    , m_userName(std::move(userName))
{
    // One look-up at a time keeps the keyring's answers in order.
    m_pool.setMaxThreadCount(1);
    refresh();
}

CloudMenuTitle::~CloudMenuTitle()
{
    // The worker reads the store, which may go right after this object.
    m_pool.waitForDone();
    CV_HANDOFF_RECEIVE(&kLookupHandoff);
}

QString CloudMenuTitle::keychainServiceName(const QString& applicationLongName)
{
    return QStringLiteral("%1 Nimbora Sync").arg(applicationLongName);
}

QString CloudMenuTitle::titleForAccount(const QString& accountName)
{
    return accountName.isEmpty() ? QStringLiteral("What is TAV Cloud?")
                                 : QStringLiteral("View My Collection");
}

void CloudMenuTitle::refresh()
{
    const quint64 generation = ++m_generation;
    const QString userName = m_userName ? m_userName() : QString();
    ++m_pending;
    // Made before the hand-off mark, so that the worker's reads of its captures are ordered
    // after their writes.
    std::function<void()> lookup = [this, generation, userName] {
        CV_HANDOFF_RECEIVE(&kLookupHandoff);
        // Without a name there is no account to find; a keyring asked for an empty account could
        // answer some other account of the service.
        QString found;
        if (!userName.isEmpty() &&
            m_secrets.readSecret(keychainServiceName(ProductNames::applicationLongName()), userName)
                .has_value())
            found = userName;
        // Queued to this object: dropped if it is gone, which the destructor's wait rules out
        // while the call is being posted.
        {
            const std::lock_guard lock(m_answersMutex);
            m_answers.push_back({generation, found});
        }
        QMetaObject::invokeMethod(this, "takeAnswers", Qt::QueuedConnection);
        CV_HANDOFF_SEND(&kLookupHandoff);
    };
    CV_HANDOFF_SEND(&kLookupHandoff);
    m_pool.start(std::move(lookup));
}

void CloudMenuTitle::takeAnswers()
{
    std::vector<Answer> answers;
    {
        const std::lock_guard lock(m_answersMutex);
        answers.swap(m_answers);
    }
    for (const Answer& answer : answers)
        accept(answer.generation, answer.accountName);
}

void CloudMenuTitle::accept(quint64 generation, const QString& accountName)
{
    --m_pending;
    if (generation != m_generation)
        return;
    const QString before = title();
    m_accountName = accountName;
    CV_DEBUG(accountName.isEmpty() ? QStringLiteral("Cloud account not found")
                                   : QStringLiteral("Cloud account found"));
    if (title() != before)
        emit titleChanged(title());
    emit refreshed();
}

} // namespace cv::document

#include "moc_CloudMenuTitle.cpp"
