// Plain POSIX sockets rather than QTcpSocket: a QObject socket belongs to one
// thread, and the break must be written from another while the worker waits.
// The socket stays non-blocking, so that no write waits past its deadline;
// every wait is a poll() on the socket and the interrupt's descriptor.
#include "TcpLink.h"

#include "SqlError.h"
#include "ThinFailure.h"
#include "ThinTexts.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

using Clock = TcpLink::Clock;

// How often a name lookup, which no descriptor reports, is looked at for
// its end, the deadline and the interrupt.
constexpr std::chrono::milliseconds lookupPoll{25};

int remainingMs(Clock::time_point deadline)
{
    if (deadline == TcpLink::never)
        return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return int(std::clamp<long long>(left, 0, 24 * 3600 * 1000));
}

enum class Waited { Ready, TimedOut, Interrupted, Failed };

// Waits for `events` on `fd` until `deadline`, or until `interrupt` is raised.
Waited waitFor(int fd, short events, Clock::time_point deadline, const Interrupt *interrupt) noexcept
{
    if (interrupt && interrupt->raised())
        return Waited::Interrupted;
    pollfd waiting[2] = {{fd, events, 0}, {interrupt ? interrupt->descriptor() : -1, POLLIN, 0}};
    for (;;) {
        const int ready = ::poll(waiting, 2, remainingMs(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return Waited::Failed;
        if (interrupt && interrupt->raised())
            return Waited::Interrupted;
        if (ready == 0)
            return Waited::TimedOut;
        if (waiting[0].revents != 0)
            return Waited::Ready;
    }
}

// The addresses `host` resolves to; waits no longer than the deadline or the
// interrupt. A lookup that cannot be called off is left to end on its own,
// its few bytes with it.
addrinfo *lookUp(const QString &host, quint16 port, Clock::time_point deadline, const Interrupt *interrupt)
{
    struct Lookup
    {
        QByteArray name;
        QByteArray service;
        addrinfo hints{};
        gaicb request{};
    };
    auto lookup = std::make_unique<Lookup>();
    lookup->name = host.toUtf8();
    lookup->service = QByteArray::number(port);
    lookup->hints.ai_family = AF_UNSPEC;
    lookup->hints.ai_socktype = SOCK_STREAM;
    lookup->request.ar_name = lookup->name.constData();
    lookup->request.ar_service = lookup->service.constData();
    lookup->request.ar_request = &lookup->hints;
    // An address written in numbers needs no lookup: it is read at once,
    // without the resolver's helper thread.
    addrinfo numericHints = lookup->hints;
    numericHints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    if (addrinfo *numeric = nullptr;
        ::getaddrinfo(lookup->name.constData(), lookup->service.constData(), &numericHints, &numeric) == 0)
        return numeric;
    gaicb *requests[] = {&lookup->request};
    if (::getaddrinfo_a(GAI_NOWAIT, requests, 1, nullptr) != 0)
        throw thinFailure(ThinTexts::hostNotFound(host));
    for (;;) {
        const int status = ::gai_error(&lookup->request);
        if (status == 0 && lookup->request.ar_result)
            return lookup->request.ar_result;
        if (status != EAI_INPROGRESS)
            throw thinFailure(ThinTexts::hostNotFound(host));
        const bool interrupted = interrupt && interrupt->raised();
        if (interrupted || Clock::now() >= deadline) {
            if (::gai_cancel(&lookup->request) == EAI_CANCELED)
                ; // called off: nothing of it is written any more
            else if (::gai_error(&lookup->request) == EAI_INPROGRESS)
                (void)lookup.release(); // still running: it writes into the request when it ends
            else if (lookup->request.ar_result)
                ::freeaddrinfo(lookup->request.ar_result);
            if (interrupted)
                throw cancelledByUser();
            throw thinFailure(ThinTexts::connectTimedOut(host, port));
        }
        const auto wait = std::min<Clock::duration>(lookupPoll, deadline - Clock::now());
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
        const timespec step{seconds.count(), long(std::chrono::nanoseconds(wait - seconds).count())};
        const gaicb *waiting[] = {&lookup->request};
        ::gai_suspend(waiting, 1, &step);
    }
}

// A connected non-blocking socket to `address`, or -1 with the reason in
// `error` (ETIMEDOUT at the deadline, ECANCELED on the interrupt).
int connectTo(const addrinfo &address, Clock::time_point deadline, const Interrupt *interrupt, int &error)
{
    const int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                            address.ai_protocol);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    error = ::connect(fd, address.ai_addr, address.ai_addrlen) == 0 ? 0 : errno;
    if (error == EINPROGRESS) {
        switch (waitFor(fd, POLLOUT, deadline, interrupt)) {
        case Waited::Ready: {
            socklen_t size = sizeof error;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
            break;
        }
        case Waited::TimedOut: error = ETIMEDOUT; break;
        case Waited::Interrupted: error = ECANCELED; break;
        case Waited::Failed: error = errno; break;
        }
    }
    if (error != 0) {
        ::close(fd);
        return -1;
    }
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

} // namespace

TcpLink::TcpLink(const QString &host, quint16 port, Clock::time_point deadline, std::shared_ptr<Interrupt> interrupt)
    : m_interrupt(std::move(interrupt))
{
    addrinfo *found = lookUp(host, port, deadline, m_interrupt.get());
    int error = 0;
    for (const addrinfo *address = found; address && m_socket < 0 && error != ECANCELED && Clock::now() < deadline;
         address = address->ai_next)
        m_socket = connectTo(*address, deadline, m_interrupt.get(), error);
    ::freeaddrinfo(found);
    if (m_socket >= 0)
        return;
    if (error == ECANCELED)
        throw cancelledByUser();
    if (error == ETIMEDOUT || Clock::now() >= deadline)
        throw thinFailure(ThinTexts::connectTimedOut(host, port));
    throw thinFailure(ThinTexts::noListener(host, port));
}

void TcpLink::keepAlive(int minutes) noexcept
{
    // The probe interval and count the public thin drivers use with EXPIRE_TIME.
    constexpr int probeInterval = 6;
    constexpr int probes = 10;
    constexpr int longestIdle = 32767; // the most TCP_KEEPIDLE takes
    const int on = 1;
    ::setsockopt(m_socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    if (minutes <= 0)
        return;
    const int idle = std::clamp(minutes * 60, 1, longestIdle);
    ::setsockopt(m_socket, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(m_socket, IPPROTO_TCP, TCP_KEEPINTVL, &probeInterval, sizeof probeInterval);
    ::setsockopt(m_socket, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
}

std::optional<int> TcpLink::keepAliveIdleSeconds() const
{
    int value = 0;
    socklen_t size = sizeof value;
    if (::getsockopt(m_socket, SOL_SOCKET, SO_KEEPALIVE, &value, &size) != 0 || value == 0)
        return std::nullopt;
    size = sizeof value;
    if (::getsockopt(m_socket, IPPROTO_TCP, TCP_KEEPIDLE, &value, &size) != 0)
        return std::nullopt;
    return value;
}

TcpLink::~TcpLink()
{
    close();
}

bool TcpLink::writeAll(thinwire::ByteView bytes, Clock::time_point deadline) noexcept
{
    while (!bytes.empty() && m_socket >= 0) {
        const ssize_t written = ::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The interrupt does not end a write: half a packet would be left on the link.
            if (waitFor(m_socket, POLLOUT, deadline, nullptr) != Waited::Ready)
                return false;
            continue;
        }
        if (written <= 0)
            return false;
        bytes = bytes.subspan(std::size_t(written));
    }
    return bytes.empty();
}

void TcpLink::flushPending(bool locked, Clock::time_point deadline) noexcept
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
        if (!writeAll(pending, deadline) && m_socket >= 0)
            ::shutdown(m_socket, SHUT_RDWR);
        if (locked)
            return;
    }
}

void TcpLink::send(thinwire::ByteView bytes, Clock::time_point deadline)
{
    bool written = false;
    {
        const std::lock_guard writing(m_writeLock);
        written = writeAll(bytes, deadline);
        flushPending(true, deadline);
    }
    // An urgent write may have come between the flush and the unlock.
    flushPending(false, Clock::now());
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
    flushPending(false, Clock::now());
}

std::size_t TcpLink::receive(char *into, std::size_t capacity, Clock::time_point deadline)
{
    if (m_socket < 0)
        throw linkLost();
    for (;;) {
        switch (waitFor(m_socket, POLLIN, deadline, m_interrupt.get())) {
        case Waited::Ready: break;
        case Waited::TimedOut: return 0;
        case Waited::Interrupted: throw cancelledByUser();
        case Waited::Failed: throw linkLost();
        }
        const ssize_t received = ::recv(m_socket, into, capacity, 0);
        if (received < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (received <= 0)
            throw linkLost();
        return std::size_t(received);
    }
}

bool TcpLink::hasInput() const
{
    pollfd waiting{m_socket, POLLIN, 0};
    return m_socket >= 0 && ::poll(&waiting, 1, 0) > 0;
}

void TcpLink::close() noexcept
{
    const std::lock_guard writing(m_writeLock);
    if (m_socket >= 0)
        ::close(std::exchange(m_socket, -1));
}
