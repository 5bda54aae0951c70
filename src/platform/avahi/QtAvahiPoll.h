#pragma once

#include <QObject>

struct AvahiPoll;

namespace cv::platform
{

// avahi's main-loop abstraction on Qt's event loop: file descriptors watched with
// QSocketNotifier, time-outs with single-shot QTimers. Everything runs on the thread that made it.
class QtAvahiPoll final
{
public:
    QtAvahiPoll();
    ~QtAvahiPoll();
    QtAvahiPoll(const QtAvahiPoll&) = delete;
    QtAvahiPoll& operator=(const QtAvahiPoll&) = delete;

    const AvahiPoll* poll() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace cv::platform
