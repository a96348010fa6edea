// The TCP connection of a thin session: connect with a time limit, whole
// writes, reads that wait at most a given time, and a break marker that may
// be written from any thread while the worker waits in a read.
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

#include <QString>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>

class TcpLink
{
public:
    using Milliseconds = std::chrono::milliseconds;

    // Connects to `host` (a name, IPv4 or IPv6 address) at `port`, trying
    // each resolved address until `timeout` runs out. Throws Failure: the
    // host not found (ORA-12545), nothing listening (ORA-12541), the time
    // limit reached (ORA-12170).
    TcpLink(const QString &host, quint16 port, Milliseconds timeout);
    ~TcpLink();
    TcpLink(const TcpLink &) = delete;
    TcpLink &operator=(const TcpLink &) = delete;

    // Writes all of `bytes`, then anything an urgent write left pending.
    // Throws Failure (a lost session) when the link is gone.
    void send(thinwire::ByteView bytes);

    // Writes `bytes` now, or, when the worker is writing, right after its
    // write. Never waits on the worker or the network; a failure is dropped
    // (the worker's next read finds the link gone). Any thread.
    void sendUrgent(thinwire::ByteView bytes) noexcept;

    // Reads what has arrived, up to `capacity` bytes, waiting at most `wait`
    // (negative: no limit). Returns 0 when nothing came in time. Throws
    // Failure (a lost session) when the peer closed or reset the link.
    std::size_t receive(char *into, std::size_t capacity, Milliseconds wait);

    // Closes the descriptor at once, without a goodbye. Later calls fail as
    // on a lost link.
    void close() noexcept;

private:
    // Sends `bytes` whole; false when the link failed. The caller holds m_writeLock.
    bool writeAll(thinwire::ByteView bytes) noexcept;
    // Sends what sendUrgent() left pending, taking m_writeLock when it is
    // free; `locked`: the caller holds it already.
    void flushPending(bool locked) noexcept;

    int m_socket = -1;
    std::mutex m_writeLock;
    std::mutex m_pendingLock;
    thinwire::Bytes m_pending;             // guarded by m_pendingLock
    std::atomic<bool> m_hasPending{false}; // set after an append, cleared when taken
};
