/*
 * Routes each post by the thread it is made on: in the center's own thread it goes straight to the
 * matching observers, elsewhere it is either kept for that thread or queued as a call to the
 * center's thread. Kept notices sit in one list per holding thread, all guarded by one mutex, and
 * pass through the same queue once released. Both routes end in the same delivery step, which
 * filters the registrations by name and sender.
 */
#include "model/core/NotificationCenter.h"

#include "foundation/ThreadMail.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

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
    if (!keep(notification))
        queue(notification);
}

void NotificationCenter::queue(const Notification& notification)
{
    // The lambda captures the notification by value, since the caller's reference may be gone by
    // the time the queued call runs.
    sendToThreadOf(this, [this, notification] { deliver(notification); });
}

namespace
{

bool sameNotice(const Notification& a, const Notification& b)
{
    return a.name == b.name && a.sender == b.sender && a.userInfo == b.userInfo;
}

} // namespace

bool NotificationCenter::keep(const Notification& notification)
{
    const std::lock_guard lock(m_heldMutex);
    const QThread* here = QThread::currentThread();
    const auto held = std::find_if(m_held.begin(), m_held.end(),
                                   [here](const Held& entry) { return entry.thread == here; });
    if (held == m_held.end())
        return false;
    // The first of several equal notices keeps its place: posts A, B, A are later queued as A, B.
    // Equal means the same name, sender pointer and user info, so a differing user info keeps
    // both.
    std::vector<Notification>& notices = held->notices;
    if (std::none_of(notices.begin(), notices.end(),
                     [&](const Notification& kept) { return sameNotice(kept, notification); }))
        notices.push_back(notification);
    return true;
}

void NotificationCenter::hold()
{
    if (QThread::currentThread() == thread())
        return;
    const std::lock_guard lock(m_heldMutex);
    const QThread* here = QThread::currentThread();
    if (std::none_of(m_held.begin(), m_held.end(),
                     [here](const Held& entry) { return entry.thread == here; }))
        m_held.push_back({here, {}});
}

void NotificationCenter::release()
{
    std::vector<Notification> notices;
    {
        const std::lock_guard lock(m_heldMutex);
        const QThread* here = QThread::currentThread();
        const auto held = std::find_if(m_held.begin(), m_held.end(),
                                       [here](const Held& entry) { return entry.thread == here; });
        if (held == m_held.end())
            return;
        // The swap empties the list but leaves the thread's entry, so posts after a flush are
        // still kept. Queuing then happens without the mutex.
        notices.swap(held->notices);
    }
    for (const Notification& notification : notices)
        queue(notification);
}

NotificationCenter::Hold::Hold(NotificationCenter& center)
    : m_center(center)
{
    m_center.hold();
}

NotificationCenter::Hold::~Hold()
{
    // Release comes first because it finds the notices through the entry erased below; the other
    // order would lose them.
    m_center.release();
    const std::lock_guard lock(m_center.m_heldMutex);
    const QThread* here = QThread::currentThread();
    std::erase_if(m_center.m_held, [here](const Held& entry) { return entry.thread == here; });
}

void NotificationCenter::Hold::flush()
{
    m_center.release();
}

void NotificationCenter::deliver(const Notification& notification)
{
    // Observers run without a lock held (they may post, add or remove); one removed by an
    // earlier observer of the same post is no longer called.
    m_observers->forEach([&](const Registration& r) {
        // A registration for one sender does not match a post whose sender is null.
        if (r.name == notification.name && (!r.sender || r.sender == notification.sender))
            r.observer(notification);
    });
}

} // namespace cv::model

#include "moc_NotificationCenter.cpp"
