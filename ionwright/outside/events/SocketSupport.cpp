/*
 * Sets up keep-alive on a TCP socket and writes whole buffers against a deadline, whether or not
 * the socket blocks.
 */
#include <ionwright/outside/events/detail/SocketSupport.h>

#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

namespace ionwright::events {

void enableKeepAlive(int fd) {
    int on = 1, idle = 30, interval = 10, count = 3;
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
}

bool sendAll(int fd, const uint8_t* data, size_t size, std::chrono::milliseconds timeout,
             std::string& error) {
    // One deadline covers the whole buffer, so partial writes do not restart the timeout.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (size > 0) {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE, and
        // MSG_DONTWAIT leaves the waiting to poll().
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            data += n;
            size -= size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            error = std::strerror(errno);
            return false;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Checked only once the socket is full, so a zero timeout still sends what fits. A
        // remainder under 1 ms rounds down to zero and counts as expired.
        if (left.count() <= 0) {
            error = "the peer does not take the data";
            return false;
        }
        pollfd p{fd, POLLOUT, 0};
        int r = ::poll(&p, 1, int(left.count()));
        if (r < 0 && errno != EINTR) {
            error = std::strerror(errno);
            return false;
        }
        // If POLLOUT is set as well, the next send() gets to report the exact error.
        if (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) && !(p.revents & POLLOUT)) {
            error = "connection lost";
            return false;
        }
    }
    return true;
}

} // namespace ionwright::events
