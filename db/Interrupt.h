// A user's cancel as something a wait can watch: raised once from any thread,
// it wakes every poll() that includes its descriptor, so a connect or a call
// blocked on the network ends at once instead of at its deadline.
// Threads: any; raise() never waits.
#pragma once

#include <atomic>

class Interrupt
{
public:
    Interrupt();
    ~Interrupt();
    Interrupt(const Interrupt &) = delete;
    Interrupt &operator=(const Interrupt &) = delete;

    // Raised for good: every later raised() is true and the descriptor stays readable.
    void raise() noexcept;
    bool raised() const noexcept { return m_raised; }

    // Readable once raised; for poll() beside a socket. -1 when the system
    // gave no descriptor: raised() is then still exact, and waits fall back
    // to their deadlines.
    int descriptor() const noexcept { return m_descriptor; }

private:
    int m_descriptor = -1;
    std::atomic<bool> m_raised{false};
};
