// A loopback listening socket and the connections it takes: a thread per
// connection runs the connect phase and, once accepted, the session; the
// threads of closed connections are joined as new ones come. Made and
// stopped on the main thread; stop() ends every connection and waits for its
// thread.
#pragma once

#include "EventLog.h"
#include "NetFaults.h"

#include <list>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace standin {

class PacketChannel;

class Listener
{
public:
    // Binds 127.0.0.1:`port` (0: any free port). A nonzero `redirectPort`
    // makes every CONNECT a REDIRECT there. Throws std::runtime_error when
    // the port cannot be had.
    Listener(int port, int redirectPort, const NetFaults &faults, EventLog &log);
    ~Listener();
    Listener(const Listener &) = delete;
    Listener &operator=(const Listener &) = delete;

    int port() const { return m_port; }
    void stop();

private:
    void acceptLoop();
    void serve(int socket);
    void joinFinished();

    const NetFaults &m_faults;
    EventLog &m_log;
    int m_socket = -1;
    int m_port = 0;
    int m_redirectPort = 0;
    std::thread m_acceptor;
    std::mutex m_mutex;
    bool m_stopping = false;
    std::set<PacketChannel *> m_channels;
    std::list<std::thread> m_connections;
    // Connection threads that have ended, joined at the next accept, so that a
    // server left running holds a thread only per open connection.
    std::vector<std::thread::id> m_finished;
};

} // namespace standin
