/*
 * Gives avahi a table of functions that create, change and free watches and time-outs, each backed
 * by Qt objects. avahi calls them through the AvahiPoll that poll() returns; Qt's signals then
 * lead back into the callbacks avahi supplied. Every watch and time-out points to the shared
 * QtAvahiPollState, which takes it over when avahi frees it. The poll must therefore outlive the
 * avahi client that uses it.
 */
#include "platform/avahi/QtAvahiPoll.h"

#include <avahi-common/timeval.h>
#include <avahi-common/watch.h>

#include <QSocketNotifier>
#include <QTimer>

#include <memory>
#include <vector>

namespace cv::platform
{
struct QtAvahiPollState;
}

// avahi names these opaque types; we give them their shape.
struct AvahiWatch {
    cv::platform::QtAvahiPollState* owner = nullptr;
    int fd = -1;
    AvahiWatchEvent events = AvahiWatchEvent(0);
    AvahiWatchEvent happened = AvahiWatchEvent(0);
    AvahiWatchCallback callback = nullptr;
    void* userdata = nullptr;
    std::unique_ptr<QSocketNotifier> read;
    std::unique_ptr<QSocketNotifier> write;

    // The event is stored before the callback runs, so that watchGetEvents() called from inside it
    // returns the event being reported.
    void fire(AvahiWatchEvent event)
    {
        happened = event;
        callback(this, fd, event, userdata);
    }

    // Both notifiers exist for the life of the watch; a change of interest only switches them on
    // or off.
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
    cv::platform::QtAvahiPollState* owner = nullptr;
    QTimer timer;
    AvahiTimeoutCallback callback = nullptr;
    void* userdata = nullptr;

    // Restarts the timer for an absolute time; null leaves it stopped. The wait is rounded up to
    // whole milliseconds so that the timer is not set short: 1500 microseconds ahead gives usec =
    // -1500 and (1500 + 999) / 1000 = 2 ms. A time already past gets a wait of 0.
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

// What the poll owns: avahi may free a watch or a time-out from inside its own callback, so a
// freed one is only retired there and deleted on the next turn of the event loop, or with the
// poll when no turn comes any more.
struct QtAvahiPollState {
    AvahiPoll poll{};
    std::vector<std::unique_ptr<AvahiWatch>> retiredWatches;
    std::vector<std::unique_ptr<AvahiTimeout>> retiredTimeouts;
    QTimer sweep;

    QtAvahiPollState()
    {
        sweep.setSingleShot(true);
        QObject::connect(&sweep, &QTimer::timeout, &sweep, [this] {
            retiredWatches.clear();
            retiredTimeouts.clear();
        });
    }

    // Takes ownership of the watch. Several retired in one turn share one sweep, since starting
    // the timer again only restarts it.
    void retire(AvahiWatch* watch)
    {
        retiredWatches.emplace_back(watch);
        sweep.start(0);
    }
    void retire(AvahiTimeout* timeout)
    {
        retiredTimeouts.emplace_back(timeout);
        sweep.start(0);
    }
};

namespace
{

QtAvahiPollState* stateOf(const AvahiPoll* api)
{
    return static_cast<QtAvahiPollState*>(api->userdata);
}

AvahiWatch* watchNew(const AvahiPoll* api, int fd, AvahiWatchEvent events,
                     AvahiWatchCallback callback, void* userdata)
{
    auto* watch = new AvahiWatch;
    watch->owner = stateOf(api);
    watch->fd = fd;
    watch->callback = callback;
    watch->userdata = userdata;
    // A notifier starts out enabled, so update() below has to switch off the one avahi did not ask
    // for.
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
    watch->owner->retire(watch);
}

AvahiTimeout* timeoutNew(const AvahiPoll* api, const struct timeval* when,
                         AvahiTimeoutCallback callback, void* userdata)
{
    auto* timeout = new AvahiTimeout;
    timeout->owner = stateOf(api);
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

// The callback is replaced as well as the timer stopped, so nothing reaches avahi's userdata
// between now and the sweep.
void timeoutFree(AvahiTimeout* timeout)
{
    timeout->timer.stop();
    timeout->callback = [](AvahiTimeout*, void*) {};
    timeout->owner->retire(timeout);
}

} // namespace

struct QtAvahiPoll::Impl {
    QtAvahiPollState state;
};

QtAvahiPoll::QtAvahiPoll()
    : m_impl(std::make_unique<Impl>())
{
    // The entries follow the field order of AvahiPoll. The first is the userdata that stateOf()
    // casts back; the state sits on the heap inside Impl, so its address stays valid for the
    // poll's whole life.
    m_impl->state.poll = {&m_impl->state, watchNew,   watchUpdate,   watchGetEvents,
                          watchFree,      timeoutNew, timeoutUpdate, timeoutFree};
}

QtAvahiPoll::~QtAvahiPoll() = default;

const AvahiPoll* QtAvahiPoll::poll() const
{
    return &m_impl->state.poll;
}

} // namespace cv::platform
