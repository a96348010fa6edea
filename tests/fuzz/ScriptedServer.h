// A loopback listener that plays a fuzz input's segments to the thin client:
// it accepts the client's connection, waits for a whole request, answers it
// with the next segment, and closes the connection when the segments are
// spent. A client that follows a redirect or reconnects is accepted again
// and the script goes on. When the client waits in silence after a
// non-empty segment (the answer was cut), the next segment follows after a
// short pause; after an empty segment the server stays silent for longer,
// so that the client's call timeout and break are reached.
// Threads: construct, play() and finish() on one thread; the script runs on
// a thread of its own between play() and finish().
#pragma once

#include "FuzzInput.h"

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace fuzz {

class ScriptedServer
{
public:
    // Listens on 127.0.0.1 at a port of the system's choosing.
    ScriptedServer();
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer &) = delete;
    ScriptedServer &operator=(const ScriptedServer &) = delete;

    std::uint16_t port() const { return m_port; }

    // Starts answering with `segments`.
    void play(std::vector<Segment> segments);
    // Stops the script, closes its connections and drops connections the
    // client left unaccepted, so the next play() starts clean.
    void finish();

private:
    void run();
    // Serves one accepted connection; false when finish() was asked for.
    bool serve(int connection);
    // Reads one whole request; 0: a request came, 1: silence for `waitMs`,
    // -1: the client closed or finish() was asked for.
    int readRequest(int connection, int waitMs);
    bool sendAll(int connection, const Segment &segment);
    // Waits for `fd` to be readable (or writable); false on finish() or timeout.
    bool waitFor(int fd, short events, int waitMs);

    int m_listener = -1;
    int m_stop[2] = {-1, -1}; // a pipe: a byte in it ends the script
    std::uint16_t m_port = 0;
    std::vector<Segment> m_segments;
    std::size_t m_next = 0;
    std::thread m_thread;
};

} // namespace fuzz
