// Plain POSIX sockets rather than QTcpSocket: a QObject socket belongs to one
// thread, and the break must be written from another while the worker waits.
#include "TcpLink.h"

#include "ThinFailure.h"
#include "ThinTexts.h"

#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

int remainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

// Waits until `fd` is writable (the connect finished, well or not) or the
// deadline passes; the connect's outcome, or ETIMEDOUT.
int finishConnect(int fd, Clock::time_point deadline)
{
    pollfd waiting{fd, POLLOUT, 0};
    for (;;) {
        const int ready = ::poll(&waiting, 1, remainingMs(deadline));
        if (ready == 0)
            return ETIMEDOUT;
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        int error = 0;
        socklen_t size = sizeof error;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
        return error;
    }
}

// A connected socket to `address`, blocking again, or -1 with the reason in `error`.
int connectTo(const addrinfo &address, Clock::time_point deadline, int &error)
{
    const int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                            address.ai_protocol);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    error = ::connect(fd, address.ai_addr, address.ai_addrlen) == 0 ? 0 : errno;
    if (error == EINPROGRESS)
        error = finishConnect(fd, deadline);
    if (error != 0) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

} // namespace

TcpLink::TcpLink(const QString &host, quint16 port, Milliseconds timeout)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const QByteArray hostName = host.toUtf8();
    const QByteArray service = QByteArray::number(port);
    if (::getaddrinfo(hostName.constData(), service.constData(), &hints, &found) != 0 || !found)
        throw thinFailure(ThinTexts::hostNotFound(host));
    int error = 0;
    for (const addrinfo *address = found; address && m_socket < 0 && remainingMs(deadline) > 0;
         address = address->ai_next)
        m_socket = connectTo(*address, deadline, error);
    ::freeaddrinfo(found);
    if (m_socket >= 0)
        return;
    if (error == ETIMEDOUT || remainingMs(deadline) == 0)
        throw thinFailure(ThinTexts::connectTimedOut(host, port));
    throw thinFailure(ThinTexts::noListener(host, port));
}

TcpLink::~TcpLink()
{
    close();
}

bool TcpLink::writeAll(thinwire::ByteView bytes) noexcept
{
    while (!bytes.empty() && m_socket >= 0) {
        const ssize_t written = ::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes = bytes.subspan(std::size_t(written));
    }
    return bytes.empty();
}

void TcpLink::flushPending(bool locked) noexcept
{
    while (m_hasPending) {
        std::unique_lock writing(m_writeLock, std::defer_lock);
        if (!locked && !writing.try_lock())
            return; // the holder flushes when its write is done
        thinwire::Bytes pending;
        {
            const std::lock_guard taking(m_pendingLock);
            pending.swap(m_pending);
            m_hasPending = false;
        }
        writeAll(pending);
        if (locked)
            return;
    }
}

void TcpLink::send(thinwire::ByteView bytes)
{
    bool written = false;
    {
        const std::lock_guard writing(m_writeLock);
        written = writeAll(bytes);
        flushPending(true);
    }
    // An urgent write may have come between the flush and the unlock.
    flushPending(false);
    if (!written)
        throw linkLost();
}

void TcpLink::sendUrgent(thinwire::ByteView bytes) noexcept
{
    {
        const std::lock_guard taking(m_pendingLock);
        m_pending.insert(m_pending.end(), bytes.begin(), bytes.end());
        m_hasPending = true;
    }
    flushPending(false);
}

std::size_t TcpLink::receive(char *into, std::size_t capacity, Milliseconds wait)
{
    if (m_socket < 0)
        throw linkLost();
    pollfd waiting{m_socket, POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&waiting, 1, wait.count() < 0 ? -1 : int(wait.count()));
        if (ready == 0)
            return 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            throw linkLost();
        const ssize_t received = ::recv(m_socket, into, capacity, 0);
        if (received < 0 && errno == EINTR)
            continue;
        if (received <= 0)
            throw linkLost();
        return std::size_t(received);
    }
}

void TcpLink::close() noexcept
{
    const std::lock_guard writing(m_writeLock);
    if (m_socket >= 0)
        ::close(std::exchange(m_socket, -1));
}
