// For benchmarks: a peer in a child process forked before any thread (so
// that callgrind never counts it), talking with the benchmark over two
// pipes, and the loopback sockets the benchmarks and their peers use.
// Benchmark's main thread only.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

// The benchmark's ends of the pipes to its peer: it writes `commands` and
// reads `answers`.
struct PeerPipes
{
    int commands = -1;
    int answers = -1;
    pid_t pid = -1;
};

// Forks `run(commands, answers)`, which must end the child with _exit().
// Both pipes are close-on-exec: a server the benchmark starts later must
// not hold them open. pid is -1 when no child could be made.
template <typename Run>
PeerPipes forkPeer(Run run)
{
    int commands[2];
    int answers[2];
    if (::pipe2(commands, O_CLOEXEC) != 0 || ::pipe2(answers, O_CLOEXEC) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(commands[1]);
        ::close(answers[0]);
        run(commands[0], answers[1]);
        ::_exit(1);
    }
    ::close(commands[0]);
    ::close(answers[1]);
    return {commands[1], answers[0], child};
}

inline bool writeAll(int descriptor, const void *bytes, std::size_t size)
{
    const char *from = static_cast<const char *>(bytes);
    while (size > 0) {
        const ssize_t put = ::write(descriptor, from, size);
        if (put <= 0)
            return false;
        from += put;
        size -= std::size_t(put);
    }
    return true;
}

inline bool readAll(int descriptor, void *bytes, std::size_t size)
{
    char *to = static_cast<char *>(bytes);
    while (size > 0) {
        const ssize_t got = ::read(descriptor, to, size);
        if (got <= 0)
            return false;
        to += got;
        size -= std::size_t(got);
    }
    return true;
}

inline sockaddr_in loopbackAddress(std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// A listening socket on an ephemeral loopback port, which goes to `port`;
// -1 when none could be had.
inline int loopbackListener(std::uint16_t &port)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopbackAddress(0);
    socklen_t size = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&address), size) != 0
        || ::listen(listener, 4) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &size) != 0)
        return -1;
    port = ntohs(address.sin_port);
    return listener;
}

// Every byte goes out at once, as the client and the stand-in server send
// theirs: a peer that held small packets back would add waits of its own.
inline void sendAtOnce(int link)
{
    const int on = 1;
    ::setsockopt(link, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// A connection to the loopback `port`; -1 when refused.
inline int connectTo(std::uint16_t port)
{
    const int link = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopbackAddress(port);
    if (link < 0 || ::connect(link, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        return -1;
    sendAtOnce(link);
    return link;
}
