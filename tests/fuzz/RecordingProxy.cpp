#include "RecordingProxy.h"

#include "LoopbackResolver.h"
#include "RequestFraming.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace fuzz {
namespace {

// With listening and port 0 the system chooses the port; getsockname then writes the chosen port
// back into address, which is what bound reports. On any failure the socket is closed and -1
// returned.
int loopbackSocket(std::uint16_t port, bool listening, std::uint16_t &bound)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    auto *generic = reinterpret_cast<sockaddr *>(&address);
    const bool ready = fd >= 0
        && (listening ? ::bind(fd, generic, size) == 0 && ::listen(fd, 4) == 0 && ::getsockname(fd, generic, &size) == 0
                      : ::connect(fd, generic, size) == 0);
    if (!ready) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    bound = ntohs(address.sin_port);
    return fd;
}

bool writeAll(int fd, const std::uint8_t *bytes, std::size_t size)
{
    while (size > 0) {
        // MSG_NOSIGNAL makes a peer that closed return an error here instead of raising SIGPIPE.
        const ssize_t written = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= std::size_t(written);
    }
    return true;
}

} // namespace

RecordingProxy::RecordingProxy()
{
    m_listener = loopbackSocket(0, true, m_port);
    if (m_listener < 0 || ::pipe2(m_stop, O_CLOEXEC) != 0)
        throw std::runtime_error("the recording proxy cannot listen on loopback");
    m_thread = std::thread([this] { run(); });
}

RecordingProxy::~RecordingProxy()
{
    const char stop = 1;
    (void)!::write(m_stop[1], &stop, 1);
    m_thread.join();
    ::close(m_listener);
    ::close(m_stop[0]);
    ::close(m_stop[1]);
}

std::vector<Segment> RecordingProxy::segments() const
{
    const std::lock_guard lock(m_lock);
    return m_segments;
}

void RecordingProxy::run()
{
    for (;;) {
        pollfd waiting[2] = {{m_listener, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        // The stop byte is never read back, so once written it also ends every later poll,
        // including the relay's.
        if (::poll(waiting, 2, -1) < 0 && errno != EINTR)
            return;
        if (waiting[1].revents != 0)
            return;
        if (waiting[0].revents == 0)
            continue;
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        std::uint16_t unused = 0;
        // The resolver answered the client with the proxy's own port, so the server's port is the
        // one the client asked for.
        const int server = loopbackSocket(lastRequestedPort(), false, unused);
        if (server >= 0) {
            relay(client, server);
            ::close(server);
        }
        ::close(client);
    }
}

// The server's bytes are kept before the client sees them, so a call that
// returned has its whole answer recorded.
void RecordingProxy::relay(int client, int server)
{
    std::vector<std::uint8_t> request;
    std::uint8_t chunk[16384];
    for (;;) {
        pollfd waiting[3] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        if (::poll(waiting, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (waiting[2].revents != 0)
            return;
        if (waiting[0].revents != 0) {
            const ssize_t received = ::recv(client, chunk, sizeof chunk, 0);
            if (received <= 0 || !writeAll(server, chunk, std::size_t(received)))
                return;
            request.insert(request.end(), chunk, chunk + received);
            // Example: a CONNECT arriving over two recv calls stays in request after the first and
            // opens the segment for its answer after the second.
            if (isWholeRequest(request)) {
                request.clear();
                const std::lock_guard lock(m_lock);
                m_segments.emplace_back();
            }
        }
        if (waiting[1].revents != 0) {
            const ssize_t received = ::recv(server, chunk, sizeof chunk, 0);
            if (received <= 0)
                return;
            {
                const std::lock_guard lock(m_lock);
                if (m_segments.empty())
                    m_segments.emplace_back(); // bytes before any request: a greeting
                m_segments.back().insert(m_segments.back().end(), chunk, chunk + received);
            }
            if (!writeAll(client, chunk, std::size_t(received)))
                return;
        }
    }
}

} // namespace fuzz
