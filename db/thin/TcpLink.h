// The TCP connection of a thin session: connect with a time limit, whole
// writes and reads that end at a deadline, and a break marker that may be
// written from any thread while the worker waits in a read.
// Every wait also watches the session's Interrupt while one is set (the
// user's cancel of a connect): raised, it ends the wait at once with ORA-01013.
// Threads: the worker makes every call but sendUrgent(), which any thread may
// make while the link object lives (the session that owns it is held by a
// shared_ptr for the break). Reads need no lock: only the worker reads.
// Writes take m_writeLock, so that an urgent packet never lands inside a
// request being written. An urgent write that finds the lock taken leaves
// its bytes pending (under m_pendingLock, held only to append or take them,
// never during I/O) and the worker sends them once its own write is done,
// instead of making the caller (the window's thread, for a cancel) wait on
// the network. Closing takes m_writeLock too, so the descriptor is never
// closed under a write from another thread.
#pragma once

#include "Bytes.h"
#include "Interrupt.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>

class TcpLink
{
public:
    using Clock = std::chrono::steady_clock;
    using Milliseconds = std::chrono::milliseconds;
    // A deadline that never comes.
    static constexpr Clock::time_point never = Clock::time_point::max();

    // Connects to `host` (a name, IPv4 or IPv6 address) at `port`, trying
    // each resolved address until `deadline`. Throws Failure: the host not
    // found (ORA-12545), nothing listening (ORA-12541), the deadline reached
    // (ORA-12170), `interrupt` raised (ORA-01013).
    TcpLink(const QString &host, quint16 port, Clock::time_point deadline, std::shared_ptr<Interrupt> interrupt);
    ~TcpLink();
    TcpLink(const TcpLink &) = delete;
    TcpLink &operator=(const TcpLink &) = delete;

    // Has the system probe the peer once the link has been idle `minutes`
    // (EXPIRE_TIME; a day at most, 9 hours at most as the system takes it),
    // then every 6 s, and drop the link after 10 unanswered probes, so that
    // a server gone without a word ends the session instead of leaving it
    // waiting, and a firewall does not drop an idle session; 0 (ENABLE=
    // BROKEN): probes with the system's own timing. Worker thread.
    void keepAlive(int minutes) noexcept;
    // The idle seconds before the first probe, as the socket reports them;
    // nothing when keepalive is off.
    std::optional<int> keepAliveIdleSeconds() const;

    // The interrupt every later wait watches; null: none. Worker thread.
    void setInterrupt(std::shared_ptr<Interrupt> interrupt) { m_interrupt = std::move(interrupt); }

    // Writes all of `bytes`, then anything an urgent write left pending.
    // Throws Failure (a lost session) when the link is gone or the peer took
    // the bytes too slowly to be done by `deadline` (what was written of
    // them cannot be taken back).
    void send(thinwire::ByteView bytes, Clock::time_point deadline);

    // Writes `bytes` now, or, when the worker is writing, right after its
    // write. Never waits on the worker or the network: a peer that does not
    // take the bytes at once is not reading, and the link is shut down (the
    // worker's next wait finds it gone). Any thread.
    void sendUrgent(thinwire::ByteView bytes) noexcept;

    // Reads what has arrived, up to `capacity` bytes, waiting until
    // `deadline` at most. Returns 0 when nothing came in time. Throws
    // Failure (a lost session) when the peer closed or reset the link.
    std::size_t receive(char *into, std::size_t capacity, Clock::time_point deadline);

    // Bytes have arrived that no read has taken yet. Never waits.
    bool hasInput() const;

    // Closes the descriptor at once, without a goodbye. Later calls fail as
    // on a lost link.
    void close() noexcept;

private:
    // Sends `bytes` whole by `deadline`; false when the link failed or the
    // deadline passed first. The caller holds m_writeLock.
    bool writeAll(thinwire::ByteView bytes, Clock::time_point deadline) noexcept;
    // Sends what sendUrgent() left pending, taking m_writeLock when it is
    // free; `locked`: the caller holds it already.
    void flushPending(bool locked, Clock::time_point deadline) noexcept;
    // Waits for `events` on the socket until `deadline`: true when they came,
    // false when the deadline passed. Throws the cancel when the interrupt
    // is raised, a lost session when the link failed.
    bool await(short events, Clock::time_point deadline) const;

    int m_socket = -1;
    std::shared_ptr<Interrupt> m_interrupt;
    std::mutex m_writeLock;
    std::mutex m_pendingLock;
    thinwire::Bytes m_pending;             // guarded by m_pendingLock
    std::atomic<bool> m_hasPending{false}; // set after an append, cleared when taken
};
