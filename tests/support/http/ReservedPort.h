#pragma once

#include <QtGlobal>

namespace cv::test
{

// A TCP port on 127.0.0.1 held by a socket bound to it that never listens. A connection to it is
// refused at once, as by a server that is down, for as long as the object lives: Linux gives a
// held port neither to another test's listener asking for any free port nor to a client as its
// own end, which would connect a client to itself there. A listener asking for this very port may
// still share it when it lets the address be reused, as LoopbackHttpServer's does.
class ReservedPort
{
public:
    // Port 0 picks a free one; port() is 0 when the port cannot be held.
    explicit ReservedPort(quint16 port = 0);
    ~ReservedPort();
    ReservedPort(ReservedPort&& other) noexcept;
    ReservedPort& operator=(ReservedPort&& other) noexcept;
    ReservedPort(const ReservedPort&) = delete;
    ReservedPort& operator=(const ReservedPort&) = delete;

    quint16 port() const { return m_port; }

private:
    void release();

    int m_socket = -1;
    quint16 m_port = 0;
};

} // namespace cv::test
