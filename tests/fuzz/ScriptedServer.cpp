/*
 * Serves the segments of one play() call on a thread of its own: it accepts connections one after
 * another and, for each, reads a whole request, sends the next segment and repeats. m_next is
 * shared by every connection of a run, so a client that reconnects picks the script up where it
 * stopped. The script thread never consumes the stop byte, so every one of its waits sees the stop
 * until finish() joins the thread and drains the pipe.
 */
#include "ScriptedServer.h"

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

// How long the client may stay silent before the next segment goes anyway:
// after a non-empty segment (the client waits for the rest of a packet or a
// message), and after an empty one (longer than the target's call timeout,
// so that its break comes first).
constexpr int pauseAfterAnswerMs = 2;
// 60 ms is longer than the client's 25 ms call timeout, so the client's break arrives before this
// silence runs out.
constexpr int pauseAfterSilenceMs = 60;
// How long a request that has begun may take to come whole.
constexpr int restOfRequestMs = 1000;

} // namespace

ScriptedServer::ScriptedServer()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The stop pipe is non-blocking so that finish() can drain it with read() until it is empty.
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), size) != 0
        || ::listen(m_listener, 16) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &size) != 0
        || ::pipe2(m_stop, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("the scripted server cannot listen on loopback");
    m_port = ntohs(address.sin_port);
}

ScriptedServer::~ScriptedServer()
{
    finish();
    ::close(m_listener);
    ::close(m_stop[0]);
    ::close(m_stop[1]);
}

void ScriptedServer::play(std::vector<Segment> segments)
{
    // Joins any earlier script first, so the new segments and m_next are set before the thread
    // that reads them starts.
    finish();
    m_segments = std::move(segments);
    m_next = 0;
    m_thread = std::thread([this] { run(); });
}

void ScriptedServer::finish()
{
    if (m_thread.joinable()) {
        const char stop = 1;
        (void)!::write(m_stop[1], &stop, 1);
        m_thread.join();
    }
    char drained[16];
    while (::read(m_stop[0], drained, sizeof drained) > 0) {
    }
    // The listener is non-blocking, so accept4 fails once no connection is left waiting.
    for (int left; (left = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;)
        ::close(left);
}

void ScriptedServer::run()
{
    for (;;) {
        if (!waitFor(m_listener, POLLIN, -1))
            return;
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0)
            continue;
        const bool goOn = serve(connection);
        ::close(connection);
        if (!goOn)
            return;
    }
}

bool ScriptedServer::serve(int connection)
{
    // The CONNECT comes first, however long it takes.
    int request = readRequest(connection, -1);
    for (;;) {
        if (request < 0)
            return waitFor(m_stop[0], POLLIN, 0) == false;
        if (m_next == m_segments.size()) {
            ::shutdown(connection, SHUT_RDWR);
            return true;
        }
        const Segment &answer = m_segments[m_next++];
        if (!sendAll(connection, answer))
            return waitFor(m_stop[0], POLLIN, 0) == false;
        // A silent result (1) is treated like a request: the next segment goes anyway. Example:
        // after an empty segment and 60 ms of silence, the following segment is sent unasked.
        request = readRequest(connection, answer.empty() ? pauseAfterSilenceMs : pauseAfterAnswerMs);
    }
}

int ScriptedServer::readRequest(int connection, int waitMs)
{
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[16384];
    for (;;) {
        if (!waitFor(connection, POLLIN, bytes.empty() ? waitMs : restOfRequestMs))
            return waitFor(m_stop[0], POLLIN, 0) || !bytes.empty() ? -1 : 1;
        const ssize_t received = ::recv(connection, chunk, sizeof chunk, 0);
        if (received < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (received <= 0)
            return -1;
        bytes.insert(bytes.end(), chunk, chunk + received);
        if (isWholeRequest(bytes))
            return 0;
    }
}

bool ScriptedServer::sendAll(int connection, const Segment &segment)
{
    std::size_t at = 0;
    while (at < segment.size()) {
        if (!waitFor(connection, POLLOUT, -1))
            return false;
        const ssize_t written = ::send(connection, segment.data() + at, segment.size() - at, MSG_NOSIGNAL);
        if (written < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (written <= 0)
            return false;
        at += std::size_t(written);
    }
    return true;
}

bool ScriptedServer::waitFor(int fd, short events, int waitMs)
{
    pollfd waiting[2] = {{fd, events, 0}, {m_stop[0], POLLIN, 0}};
    const nfds_t count = fd == m_stop[0] ? 1 : 2;
    for (;;) {
        const int ready = ::poll(waiting, count, waitMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        if (count == 2 && waiting[1].revents != 0)
            return false;
        return waiting[0].revents != 0;
    }
}

} // namespace fuzz
