#pragma once

#include "model/core/ObserverHandle.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QThread;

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

    // While a hold lasts on a thread other than the main thread, that thread's posts are kept
    // instead of queued, each distinct notice once, and queued when the hold is flushed or ends:
    // a long job that makes every item post the same notice wakes the main thread once per
    // flush, not once per item. A hold on the main thread changes nothing (posts there are
    // delivered at once). Made, flushed and ended on its own thread; one at a time per thread.
    class Hold
    {
    public:
        explicit Hold(NotificationCenter& center);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        void flush();

    private:
        NotificationCenter& m_center;
    };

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

    struct Held {
        const QThread* thread;
        std::vector<Notification> notices;
    };

    void deliver(const Notification& notification);
    void queue(const Notification& notification);
    // True when a hold of the calling thread kept the notification.
    bool keep(const Notification& notification);
    void hold();
    void release();

    std::shared_ptr<ObserverList<Registration>> m_observers;
    std::mutex m_heldMutex;
    std::vector<Held> m_held; // one entry per thread holding
};

} // namespace cv::model
