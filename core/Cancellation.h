// A user's cancel of a round trip, seen by the worker before it starts the
// round trip and between its steps and, through the client's break call,
// inside the statement that runs. Threads: any.
#pragma once

#include "Interrupt.h"
#include "ServerSession.h"

#include <atomic>
#include <memory>
#include <mutex>

class Cancellation
{
public:
    // The session the round trip's statements run on, or null once they are
    // done; the worker detaches it before the session closes.
    void attach(std::shared_ptr<ServerSession> session);
    void request();
    bool requested() const { return m_requested; }
    // Raised by request(), for waits that watch it (a logon over Oracle Net).
    const std::shared_ptr<Interrupt> &interrupt() const { return m_interrupt; }

private:
    std::atomic<bool> m_requested{false};
    const std::shared_ptr<Interrupt> m_interrupt = std::make_shared<Interrupt>();
    std::mutex m_mutex;
    std::shared_ptr<ServerSession> m_session;
};
