/*
 * Listens on a loopback TCP port, with an accept thread that starts one serve thread per client.
 * Each serve thread registers its channel in m_channels under m_mutex so that stop() can shut it
 * down, runs the connect phase and then the session, and logs any violation and then "disconnect".
 * It then unregisters its channel and records its thread id in m_finished, and the accept loop
 * joins those threads before it adds the next one. stop() sets m_stopping under the lock and shuts
 * down the open channels and the listening socket, which ends accept4. It then joins the acceptor
 * and every connection thread still left.
 */
#include "Listener.h"

#include "ConnectPhase.h"
#include "PacketChannel.h"
#include "ThinServerSession.h"
#include "WireError.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace standin {

Listener::Listener(int port, int redirectPort, const NetFaults &faults, EventLog &log)
    : m_faults(faults)
    , m_log(log)
    , m_redirectPort(redirectPort)
{
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // getsockname writes the bound address back, so with port 0 m_port gets the port the system
    // picked.
    socklen_t length = sizeof address;
    if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(m_socket, 16) != 0
        || ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        // errno is saved before close() can overwrite it.
        const std::string reason = std::to_string(errno);
        if (m_socket >= 0)
            ::close(m_socket);
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) + " (errno " + reason + ")");
    }
    m_port = ntohs(address.sin_port);
    m_log.write("listen " + std::to_string(m_port));
    // The acceptor starts last, after m_port is set and the listen line is logged.
    m_acceptor = std::thread(&Listener::acceptLoop, this);
}

Listener::~Listener()
{
    stop();
}

void Listener::stop()
{
    {
        const std::lock_guard lock(m_mutex);
        // A second call returns at once, so the destructor is harmless after an explicit stop().
        if (m_stopping)
            return;
        m_stopping = true;
        // The channels are shut down under the lock, so no serve thread can erase and destroy its
        // channel meanwhile.
        for (PacketChannel *channel : m_channels)
            channel->shutdown();
    }
    ::shutdown(m_socket, SHUT_RDWR);
    // The acceptor is joined before the socket is closed and before the connection list is walked,
    // so no new thread can be added during those joins.
    m_acceptor.join();
    ::close(m_socket);
    for (std::thread &connection : m_connections)
        connection.join();
}

void Listener::acceptLoop()
{
    for (;;) {
        const int client = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return; // the listening socket was shut down
        }
        const int on = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        const std::lock_guard lock(m_mutex);
        // A client accepted after stop() has begun is closed instead of being served.
        if (m_stopping) {
            ::close(client);
            return;
        }
        joinFinished();
        m_connections.emplace_back(&Listener::serve, this, client);
    }
}

// With m_mutex held. A finished thread has left the lock for good, so the
// join waits on nothing but its return.
void Listener::joinFinished()
{
    for (const std::thread::id id : m_finished) {
        const auto thread = std::find_if(m_connections.begin(), m_connections.end(),
                                         [id](const std::thread &connection) { return connection.get_id() == id; });
        if (thread == m_connections.end())
            continue;
        thread->join();
        m_connections.erase(thread);
    }
    m_finished.clear();
}

void Listener::serve(int socket)
{
    PacketChannel channel(socket);
    {
        const std::lock_guard lock(m_mutex);
        // This catches a thread that started just before stop(): it would register only after
        // stop() had shut down the channels, and so it would never be shut down.
        if (m_stopping)
            return;
        m_channels.insert(&channel);
    }
    try {
        const std::optional<AcceptedConnection> accepted = runConnectPhase(channel, {m_faults, m_log, m_redirectPort});
        if (accepted) {
            ThinServerSession session(channel, m_faults, m_log, accepted->endOfRequestOffered);
            session.run();
        }
    } catch (const ProtocolViolation &violation) {
        m_log.write(std::string("violation ") + violation.what());
    } catch (const thinwire::WireError &error) {
        m_log.write(std::string("violation ") + error.what());
    } catch (const ConnectionClosed &) {
        // the client went, or a fault dropped it
    }
    m_log.write("disconnect");
    const std::lock_guard lock(m_mutex);
    m_channels.erase(&channel);
    // The id is recorded last and under the lock, so joinFinished's join waits only for this
    // function to return.
    m_finished.push_back(std::this_thread::get_id());
}

} // namespace standin
