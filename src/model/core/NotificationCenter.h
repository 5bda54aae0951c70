#pragma once

#include "model/core/ObserverHandle.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace cv::model
{

struct Notification {
    QString name;
    const void* sender = nullptr; // identity only; never dereferenced by the center
    QVariantMap userInfo;
};

// Named notifications between subsystems. Observers register for a name (and optionally one
// sender) and are always called on the main thread: a post from another thread is queued to the
// main thread's event loop, a post on the main thread is delivered at once. Safe to use from any
// thread; observers may add or remove observers while being called. A registration lasts as
// long as its handle: keep the handle beside what the observer touches.
class NotificationCenter : public QObject
{
    Q_OBJECT
public:
    using Observer = std::function<void(const Notification&)>;

    explicit NotificationCenter(QObject* parent = nullptr);
    ~NotificationCenter() override;

    // `sender` nullptr observes the name from every sender.
    ObserverHandle addObserver(const QString& name, Observer observer,
                               const void* sender = nullptr);

    void post(const QString& name, const void* sender = nullptr, const QVariantMap& userInfo = {});
    void post(const Notification& notification);

private:
    struct Registration {
        QString name;
        const void* sender;
        Observer observer;
    };

    void deliver(const Notification& notification);

    std::shared_ptr<ObserverList<Registration>> m_observers;
};

} // namespace cv::model
