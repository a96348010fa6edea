// One thread, one poll loop over the listening socket and every
// connection: each client, with its own way to the server when proxying,
// reads what arrived, cuts it into NS packets where the script needs to
// see them, and writes what it can without waiting.
#include "HostileListener.h"

#include "NsPacket.h"
#include "PacketStream.h"
#include "WireError.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace ns = thinwire::ns;

namespace {

using Clock = std::chrono::steady_clock;

// How long one poll waits: the step of trickles and of the lifetime.
constexpr int pollStepMs = 5;
// What a stream keeps queued for the client; it adds more as the client reads.
constexpr qsizetype streamBacklog = 256 * 1024;

thinwire::ByteView viewOf(const QByteArray &bytes)
{
    return {reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())};
}

QByteArray bytesOf(const thinwire::Bytes &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

void closeSocket(int &descriptor)
{
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
}

sockaddr_in loopback(quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// A connection to the stand-in server, non-blocking once made (loopback
// connects at once or not at all).
int connectToServer(quint16 port)
{
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(port);
    if (descriptor < 0 || ::connect(descriptor, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        if (descriptor >= 0)
            ::close(descriptor);
        return -1;
    }
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) | O_NONBLOCK);
    return descriptor;
}

// Everything readable now; false when the peer closed or failed.
bool readAll(int descriptor, QByteArray &into)
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::recv(descriptor, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0) {
            into.append(buffer, got);
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        if (got < 0 && errno == EINTR)
            continue;
        return false;
    }
}

// As much of `queue` as the socket takes now; false when the peer is gone.
bool writeSome(int descriptor, QByteArray &queue)
{
    while (!queue.isEmpty()) {
        const ssize_t sent = ::send(descriptor, queue.constData(), std::size_t(queue.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent > 0) {
            queue.remove(0, sent);
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        return sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    return true;
}

// The whole packets `stream` holds after `bytes`.
std::vector<QByteArray> packetsOf(ns::PacketStream &stream, const QByteArray &bytes)
{
    stream.append(viewOf(bytes));
    std::vector<QByteArray> packets;
    while (std::optional<thinwire::Bytes> packet = stream.nextPacket())
        packets.push_back(bytesOf(*packet));
    return packets;
}

ns::PacketType typeOf(const QByteArray &packet)
{
    return ns::PacketType(std::uint8_t(packet.at(4)));
}

// One client's connection, and its way to the server when proxying.
struct Peer
{
    int client = -1;
    int server = -1;
    ns::PacketStream fromClient;
    ns::PacketStream fromServer;
    QByteArray toClient;
    QByteArray toServer;
    bool accepted = false;    // the server's ACCEPT went through
    bool triggered = false;   // the client sent the trigger
    bool tamperDone = false;  // Duplicate, Rewrite or Cut has acted
    bool serverMuted = false; // Cut: nothing more of the server goes on
    bool trickling = false;   // everything for the client goes a byte at a time
    bool streaming = false;   // Cut: `bytes` again and again
    bool connectAnswered = false;
    QByteArray trickle;
    Clock::time_point nextByte;

    ~Peer()
    {
        closeSocket(client);
        closeSocket(server);
    }
};

class Play
{
public:
    Play(const HostileScript &script, std::atomic<bool> &tampered) : m_script(script), m_tampered(tampered) {}

    void fromClient(Peer &peer, const QByteArray &bytes)
    {
        for (const QByteArray &packet : packetsOf(peer.fromClient, bytes)) {
            switch (m_script.role) {
            case HostileScript::Role::Answer:
                if (typeOf(packet) == ns::PacketType::Connect)
                    peer.toClient += m_script.bytes;
                break;
            case HostileScript::Role::Trickle:
                if (typeOf(packet) == ns::PacketType::Connect && !peer.connectAnswered) {
                    peer.connectAnswered = true;
                    peer.trickling = true;
                    peer.trickle += m_script.bytes;
                    peer.nextByte = Clock::now();
                }
                break;
            case HostileScript::Role::Proxy:
                peer.toServer += packet;
                if (peer.accepted && !peer.triggered && typeOf(packet) == ns::PacketType::Data
                    && (m_script.trigger.isEmpty() || packet.contains(m_script.trigger)))
                    peer.triggered = true;
                break;
            case HostileScript::Role::Silent:
            case HostileScript::Role::Banner:
                break;
            }
        }
    }

    void fromServer(Peer &peer, const QByteArray &bytes)
    {
        for (const QByteArray &packet : packetsOf(peer.fromServer, bytes)) {
            if (!peer.accepted && typeOf(packet) == ns::PacketType::Accept) {
                const ns::LengthWidth width = ns::lengthWidthFor(ns::parseAccept(viewOf(packet)).version);
                peer.fromServer.setLengthWidth(width);
                peer.fromClient.setLengthWidth(width);
                peer.accepted = true;
                forward(peer, packet);
            } else if (peer.triggered && !peer.tamperDone) {
                tamper(peer, packet);
            } else if (!peer.serverMuted) {
                forward(peer, packet);
            }
        }
    }

private:
    static void forward(Peer &peer, const QByteArray &packet)
    {
        if (peer.trickling)
            peer.trickle += packet;
        else
            peer.toClient += packet;
    }

    void tamper(Peer &peer, const QByteArray &packet)
    {
        switch (m_script.tamper) {
        case HostileScript::Tamper::Duplicate:
            peer.toClient += packet + packet;
            peer.tamperDone = true;
            break;
        case HostileScript::Tamper::Rewrite:
        case HostileScript::Tamper::Cut: {
            const std::optional<QByteArray> replacement = m_script.rewrite(packet);
            if (!replacement) {
                forward(peer, packet);
                return;
            }
            peer.toClient += *replacement;
            peer.tamperDone = true;
            if (m_script.tamper == HostileScript::Tamper::Cut) {
                peer.serverMuted = true;
                peer.streaming = !m_script.bytes.isEmpty();
            }
            break;
        }
        case HostileScript::Tamper::Trickle:
            peer.trickling = true;
            peer.nextByte = Clock::now();
            peer.trickle += packet;
            peer.tamperDone = true;
            break;
        }
        m_tampered = true;
    }

    const HostileScript &m_script;
    std::atomic<bool> &m_tampered;
};

} // namespace

HostileListener::HostileListener()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in address = loopback(0);
    socklen_t size = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), size) != 0
        || ::listen(m_listener, 16) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &size) != 0) {
        closeSocket(m_listener);
        return;
    }
    m_port = ntohs(address.sin_port);
}

HostileListener::~HostileListener()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    closeSocket(m_listener);
}

void HostileListener::start(HostileScript script)
{
    if (m_listener >= 0 && !m_thread.joinable())
        m_thread = std::thread([this, script = std::move(script)] { run(script); });
}

void HostileListener::run(HostileScript script)
{
    const Clock::time_point end = Clock::now() + script.lifetime;
    Play play(script, m_tampered);
    std::vector<std::unique_ptr<Peer>> peers;
    while (!m_stop && Clock::now() < end) {
        std::vector<pollfd> waits{{m_listener, POLLIN, 0}};
        for (const auto &peer : peers) {
            waits.push_back({peer->client, short(POLLIN | (peer->toClient.isEmpty() ? 0 : POLLOUT)), 0});
            if (peer->server >= 0)
                waits.push_back({peer->server, short(POLLIN | (peer->toServer.isEmpty() ? 0 : POLLOUT)), 0});
        }
        ::poll(waits.data(), waits.size(), pollStepMs);

        for (int client; (client = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;) {
            ++m_connections;
            auto peer = std::make_unique<Peer>();
            peer->client = client;
            if (script.role == HostileScript::Role::Banner)
                peer->toClient = script.bytes;
            if (script.role == HostileScript::Role::Proxy && (peer->server = connectToServer(script.serverPort)) < 0)
                continue;
            peers.push_back(std::move(peer));
        }

        const Clock::time_point now = Clock::now();
        std::erase_if(peers, [&](const std::unique_ptr<Peer> &peer) {
            try {
                QByteArray bytes;
                const bool clientOpen = readAll(peer->client, bytes);
                play.fromClient(*peer, bytes);
                if (!clientOpen)
                    return true;
                if (peer->server >= 0) {
                    bytes.clear();
                    const bool serverOpen = readAll(peer->server, bytes);
                    play.fromServer(*peer, bytes);
                    if (!serverOpen || !writeSome(peer->server, peer->toServer))
                        closeSocket(peer->server);
                }
            } catch (const thinwire::WireError &) {
                return true; // bytes that are no NS packets: this role has nothing more to say to them
            }
            if (peer->trickle.isEmpty())
                peer->nextByte = std::max(peer->nextByte, now); // bytes that come later wait their turn too
            for (; !peer->trickle.isEmpty() && peer->nextByte <= now; peer->nextByte += script.interval) {
                peer->toClient += peer->trickle.front();
                peer->trickle.remove(0, 1);
            }
            while (peer->streaming && peer->toClient.size() < streamBacklog)
                peer->toClient += script.bytes;
            if (!writeSome(peer->client, peer->toClient))
                return true;
            // The server left and all it said is out: so does the client's connection.
            return script.role == HostileScript::Role::Proxy && peer->server < 0 && !peer->streaming
                && peer->toClient.isEmpty() && peer->trickle.isEmpty();
        });
    }
    peers.clear();
    closeSocket(m_listener);
}
