// A loopback proxy between the thin client and a server that keeps what the
// server sent, cut per client request in the fuzz target's segments: segment
// i holds the server's bytes after request i came whole and before request
// i+1 did. Each client connection goes on to the port the client resolved
// (see LoopbackResolver), so a followed REDIRECT is recorded as well.
// Threads: construct and read on one thread; the relay runs on its own.
#pragma once

#include "FuzzInput.h"

#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace fuzz {

class RecordingProxy
{
public:
    RecordingProxy();
    ~RecordingProxy();
    RecordingProxy(const RecordingProxy &) = delete;
    RecordingProxy &operator=(const RecordingProxy &) = delete;

    std::uint16_t port() const { return m_port; }

    // The segments so far. A client call that returned has its answer in them.
    std::vector<Segment> segments() const;

private:
    void run();
    void relay(int client, int server);

    int m_listener = -1;
    int m_stop[2] = {-1, -1};
    std::uint16_t m_port = 0;
    mutable std::mutex m_lock;
    std::vector<Segment> m_segments; // guarded by m_lock
    std::thread m_thread;
};

} // namespace fuzz
