#include "model/core/NotificationCenter.h"

#include "foundation/ThreadMail.h"

#include <QCoreApplication>
#include <QThread>

namespace cv::model
{

NotificationCenter::NotificationCenter(QObject* parent)
    : QObject(parent)
    , m_observers(ObserverList<Registration>::create())
{
    // Delivery happens in this object's thread, which must be the main thread.
    if (QCoreApplication* app = QCoreApplication::instance(); app && thread() != app->thread())
        moveToThread(app->thread());
}

NotificationCenter::~NotificationCenter() = default;

ObserverHandle NotificationCenter::addObserver(const QString& name, Observer observer,
                                               const void* sender)
{
    return m_observers->add(Registration{name, sender, std::move(observer)});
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
    sendToThreadOf(this, [this, notification] { deliver(notification); });
}

void NotificationCenter::deliver(const Notification& notification)
{
    // Observers run without a lock held (they may post, add or remove); one removed by an
    // earlier observer of the same post is no longer called.
    m_observers->forEach([&](const Registration& r) {
        if (r.name == notification.name && (!r.sender || r.sender == notification.sender))
            r.observer(notification);
    });
}

} // namespace cv::model

#include "moc_NotificationCenter.cpp"
