// For tests: a peer on a loopback port that plays a scripted hostile role
// against the real thin client: a listener that stays silent, answers with
// something that is no Oracle listener or trickles its answer; or a man in
// the middle before the protocol stand-in server (tests/ThinServer.h) that
// passes a real session through and, from a chosen request on, duplicates,
// rewrites, trickles or cuts the server's answer and streams bytes of its
// own without end.
// The object lives on the test's thread; the peer runs on a thread of its
// own that never blocks (every socket is non-blocking and every wait is a
// short poll), so it can never hold the test past its own deadline: once
// `lifetime` is over, or when the object goes, every socket it opened is
// closed.
#pragma once

#include <QByteArray>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

struct HostileScript
{
    enum class Role {
        Silent,  // takes the connection and reads, never answers
        Banner,  // sends `bytes` as soon as the client connects, as an SSH server does, then reads
        Answer,  // answers each CONNECT packet with `bytes` (RESEND, REDIRECT, an HTTP answer)
        Trickle, // answers the first CONNECT with `bytes`, one byte per `interval`
        Proxy,   // forwards to the stand-in server at `serverPort` and tampers with one answer
    };
    // What happens to the server's answer, once the client sent the request
    // that carries `trigger`.
    enum class Tamper {
        Duplicate, // its first packet goes to the client twice
        Rewrite,   // the first packet `rewrite` takes is replaced by what it returns
        Cut,       // as Rewrite; then nothing more of the server, but `bytes` again and again
        Trickle,   // it and everything after it, one byte per `interval`
    };
    // A whole NS packet as the server sent it (header included), and what
    // goes in its place; nullopt: not this packet, pass it on and look at
    // the next. An empty replacement drops the packet.
    using Rewrite = std::function<std::optional<QByteArray>(const QByteArray &packet)>;

    Role role = Role::Silent;
    QByteArray bytes;
    std::chrono::milliseconds interval{100};
    quint16 serverPort = 0;
    // The tamper starts with the server's first packet after the client's
    // first DATA packet (past the ACCEPT) that contains this text; empty:
    // after the first DATA packet, the logon's first request.
    QByteArray trigger;
    Tamper tamper = Tamper::Duplicate;
    Rewrite rewrite;
    // After this, the peer closes every socket and accepts no more.
    std::chrono::milliseconds lifetime{15000};
};

class HostileListener
{
public:
    // Listens on an ephemeral loopback port at once; plays nothing until start().
    HostileListener();
    // Closes every socket and ends the peer's thread.
    ~HostileListener();
    HostileListener(const HostileListener &) = delete;
    HostileListener &operator=(const HostileListener &) = delete;

    // 0 when no port could be had.
    quint16 port() const { return m_port; }

    // Plays `script` with every client that connects. Once only.
    void start(HostileScript script);

    // The tamper took place: the trigger came and the answer was changed.
    bool tampered() const { return m_tampered; }
    // Connections taken so far.
    int connections() const { return m_connections; }

private:
    void run(HostileScript script);

    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_tampered{false};
    std::atomic<int> m_connections{0};
    std::thread m_thread;
};
