#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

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
// thread; observers may add or remove observers while being called.
class NotificationCenter : public QObject
{
    Q_OBJECT
public:
    using Observer = std::function<void(const Notification&)>;
    using Token = quint64;

    explicit NotificationCenter(QObject* parent = nullptr);
    ~NotificationCenter() override;

    // `sender` nullptr observes the name from every sender.
    Token addObserver(const QString& name, Observer observer, const void* sender = nullptr);
    void removeObserver(Token token);

    void post(const QString& name, const void* sender = nullptr, const QVariantMap& userInfo = {});
    void post(const Notification& notification);

private:
    struct Registration {
        QString name;
        const void* sender;
        std::shared_ptr<Observer> observer;
    };

    void deliver(const Notification& notification);

    mutable std::mutex m_mutex;
    std::map<Token, Registration> m_observers; // tokens grow: registration order
    Token m_nextToken = 1;
};

} // namespace cv::model
