/*
 * Lets a worker ask for the clock, random numbers and preferences by running the question on the
 * main thread through onMainThread() and blocking until the answer is written. The image folder
 * and locale are copied in the constructor and need no such trip.
 */
#include "sync/OlderSyncEnvironment.h"

#include "foundation/ThreadMail.h"
#include <QMetaObject>
#include <QThread>

namespace cv::sync
{

OlderSyncEnvironment::OlderSyncEnvironment(model::ModelEnvironment& main, QObject* mainThreadObject)
    : m_main(main)
    , m_mainThreadObject(mainThreadObject)
    , m_imageFolder(main.imageFolder())
    , m_locale(main.locale())
{
}

// Skips the work when detached or when the main-thread object is gone, so callers set their
// fallback first: the local clock, 0 or an empty QVariant.
template <class F>
void OlderSyncEnvironment::onMainThread(F&& work) const
{
    if (m_detached || !m_mainThreadObject)
        return;
    // The callers' lambdas capture locals by reference, which stay alive only because this waits.
    sendToThreadOf(m_mainThreadObject.data(), std::forward<F>(work), ThreadMailMode::Waiting);
}

QDateTime OlderSyncEnvironment::now() const
{
    QDateTime answer = QDateTime::currentDateTime();
    onMainThread([&] { answer = m_main.now(); });
    return answer;
}

std::uint32_t OlderSyncEnvironment::random(std::uint32_t bound)
{
    std::uint32_t answer = 0;
    onMainThread([&] { answer = m_main.random(bound); });
    return answer;
}

QVariant OlderSyncEnvironment::userDefault(const QString& key) const
{
    QVariant answer;
    onMainThread([&] { answer = m_main.userDefault(key); });
    return answer;
}

void OlderSyncEnvironment::setPreference(const QString& key, const QVariant& value)
{
    onMainThread([&] { m_main.setPreference(key, value); });
}

model::NotificationCenter& OlderSyncEnvironment::notificationCenter() const
{
    // The center delivers every notification on the main thread, whoever posts it.
    return m_main.notificationCenter();
}

UserDefinedFieldRegistry* OlderSyncEnvironment::userDefinedFields() const
{
    return m_main.userDefinedFields();
}

} // namespace cv::sync
