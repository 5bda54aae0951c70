#include "model/core/NotificationCenter.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace cv::model
{

NotificationCenter::NotificationCenter(QObject* parent)
    : QObject(parent)
{
    // Delivery happens in this object's thread, which must be the main thread.
    if (QCoreApplication* app = QCoreApplication::instance(); app && thread() != app->thread())
        moveToThread(app->thread());
}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter::Token NotificationCenter::addObserver(const QString& name, Observer observer,
                                                          const void* sender)
{
    std::lock_guard lock(m_mutex);
    const Token token = m_nextToken++;
    m_observers.emplace(
        token, Registration{name, sender, std::make_shared<Observer>(std::move(observer))});
    return token;
}

void NotificationCenter::removeObserver(Token token)
{
    std::lock_guard lock(m_mutex);
    m_observers.erase(token);
}

void NotificationCenter::post(const QString& name, const void* sender, const QVariantMap& userInfo)
{
    post(Notification{name, sender, userInfo});
}

void NotificationCenter::post(const Notification& notification)
{
    if (QThread::currentThread() == thread()) {
        deliver(notification);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, notification] { deliver(notification); }, Qt::QueuedConnection);
}

void NotificationCenter::deliver(const Notification& notification)
{
    // Observers run without the lock held (they may post, add or remove); one removed by an
    // earlier observer of the same post is no longer called.
    std::vector<std::pair<Token, std::shared_ptr<Observer>>> targets;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [token, r] : m_observers)
            if (r.name == notification.name && (!r.sender || r.sender == notification.sender))
                targets.emplace_back(token, r.observer);
    }
    for (const auto& [token, observer] : targets) {
        {
            std::lock_guard lock(m_mutex);
            if (!m_observers.count(token))
                continue;
        }
        (*observer)(notification);
    }
}

} // namespace cv::model
