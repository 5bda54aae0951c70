#include "platform/avahi/QtAvahiPoll.h"

#include <avahi-common/timeval.h>
#include <avahi-common/watch.h>

#include <QSocketNotifier>
#include <QTimer>

#include <memory>

// avahi names these opaque types; we give them their shape.
struct AvahiWatch {
    int fd = -1;
    AvahiWatchEvent events = AvahiWatchEvent(0);
    AvahiWatchEvent happened = AvahiWatchEvent(0);
    AvahiWatchCallback callback = nullptr;
    void* userdata = nullptr;
    std::unique_ptr<QSocketNotifier> read;
    std::unique_ptr<QSocketNotifier> write;

    void fire(AvahiWatchEvent event)
    {
        happened = event;
        callback(this, fd, event, userdata);
    }

    void update(AvahiWatchEvent wanted)
    {
        events = wanted;
        if (read)
            read->setEnabled(wanted & AVAHI_WATCH_IN);
        if (write)
            write->setEnabled(wanted & AVAHI_WATCH_OUT);
    }
};

struct AvahiTimeout {
    QTimer timer;
    AvahiTimeoutCallback callback = nullptr;
    void* userdata = nullptr;

    void arm(const struct timeval* when)
    {
        timer.stop();
        if (!when)
            return;
        const AvahiUsec usec = avahi_age(when); // negative: still in the future
        timer.start(usec >= 0 ? 0 : int((-usec + 999) / 1000));
    }
};

namespace cv::platform
{

namespace
{

AvahiWatch* watchNew(const AvahiPoll*, int fd, AvahiWatchEvent events, AvahiWatchCallback callback,
                     void* userdata)
{
    auto* watch = new AvahiWatch;
    watch->fd = fd;
    watch->callback = callback;
    watch->userdata = userdata;
    watch->read = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    watch->write = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
    QObject::connect(watch->read.get(), &QSocketNotifier::activated,
                     [watch] { watch->fire(AVAHI_WATCH_IN); });
    QObject::connect(watch->write.get(), &QSocketNotifier::activated,
                     [watch] { watch->fire(AVAHI_WATCH_OUT); });
    watch->update(events);
    return watch;
}

void watchUpdate(AvahiWatch* watch, AvahiWatchEvent events)
{
    watch->update(events);
}

AvahiWatchEvent watchGetEvents(AvahiWatch* watch)
{
    return watch->happened;
}

void watchFree(AvahiWatch* watch)
{
    // avahi may free a watch from inside its own callback: the notifiers go once it returns.
    watch->callback = [](AvahiWatch*, int, AvahiWatchEvent, void*) {};
    if (watch->read)
        watch->read->setEnabled(false);
    if (watch->write)
        watch->write->setEnabled(false);
    QTimer::singleShot(0, [watch] { delete watch; });
}

AvahiTimeout* timeoutNew(const AvahiPoll*, const struct timeval* when,
                         AvahiTimeoutCallback callback, void* userdata)
{
    auto* timeout = new AvahiTimeout;
    timeout->callback = callback;
    timeout->userdata = userdata;
    timeout->timer.setSingleShot(true);
    QObject::connect(&timeout->timer, &QTimer::timeout,
                     [timeout] { timeout->callback(timeout, timeout->userdata); });
    timeout->arm(when);
    return timeout;
}

void timeoutUpdate(AvahiTimeout* timeout, const struct timeval* when)
{
    timeout->arm(when);
}

void timeoutFree(AvahiTimeout* timeout)
{
    timeout->timer.stop();
    timeout->callback = [](AvahiTimeout*, void*) {};
    QTimer::singleShot(0, [timeout] { delete timeout; });
}

} // namespace

struct QtAvahiPoll::Impl {
    AvahiPoll poll{nullptr,   watchNew,   watchUpdate,   watchGetEvents,
                   watchFree, timeoutNew, timeoutUpdate, timeoutFree};
};

QtAvahiPoll::QtAvahiPoll()
    : m_impl(std::make_unique<Impl>())
{
}

QtAvahiPoll::~QtAvahiPoll() = default;

const AvahiPoll* QtAvahiPoll::poll() const
{
    return &m_impl->poll;
}

} // namespace cv::platform
