/*
 * Keeps a loopback port taken by binding a TCP socket to it and leaving the descriptor open, so
 * the descriptor is the reservation: a move hands it on and release() ends it.
 */
#include "support/http/ReservedPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace cv::test
{

ReservedPort::ReservedPort(quint16 port)
{
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0)
        return;
    const int on = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The reuse option must be set before bind() to count for this binding. For port 0 the system
    // chooses during bind(), so getsockname() reads the real number back into address.
    if (::setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        release();
        return;
    }
    m_port = ntohs(address.sin_port);
}

ReservedPort::~ReservedPort()
{
    release();
}

// The source is left with -1 and 0, so its destructor closes nothing.
ReservedPort::ReservedPort(ReservedPort&& other) noexcept
    : m_socket(std::exchange(other.m_socket, -1))
    , m_port(std::exchange(other.m_port, 0))
{
}

ReservedPort& ReservedPort::operator=(ReservedPort&& other) noexcept
{
    if (this != &other) {
        release();
        m_socket = std::exchange(other.m_socket, -1);
        m_port = std::exchange(other.m_port, 0);
    }
    return *this;
}

void ReservedPort::release()
{
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
    m_port = 0;
}

} // namespace cv::test
