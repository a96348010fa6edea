// Oracle Net's session layer for the client: opens a connection to a
// listener (CONNECT, then ACCEPT, REFUSE, REDIRECT or RESEND), then carries
// TTC messages in DATA packets cut to the negotiated SDU, and the break and
// reset MARKER packets. Every wait ends at a deadline the caller gives; bytes
// arriving do not move it.
// Threads: the worker makes every call but sendBreak(), which any thread may
// make while the channel lives (see TcpLink for how its write is kept apart
// from the worker's).
#pragma once

#include "Bytes.h"
#include "ConnectTarget.h"
#include "Interrupt.h"
#include "NsPacket.h"
#include "PacketStream.h"
#include "TcpLink.h"

#include <memory>
#include <optional>

class NetChannel
{
public:
    using Clock = TcpLink::Clock;
    using Milliseconds = TcpLink::Milliseconds;
    static constexpr Clock::time_point never = TcpLink::never;

    // Connects to the target's addresses in the order of its attempts()
    // (descriptions, load balance, failover, RETRY_COUNT passes RETRY_DELAY
    // apart) until a listener accepts, following its redirects and resends
    // (a few of each). Each address has its description's CONNECT_TIMEOUT,
    // `timeout` when it sets none, for the TCP connect and the exchange up
    // to the ACCEPT, and TRANSPORT_CONNECT_TIMEOUT, when shorter, for the TCP
    // connect alone; the accepted link gets EXPIRE_TIME's keepalive, or
    // ENABLE=BROKEN's with the system's timing.
    // Throws Failure: the last address's failure when none accepts, the
    // listener's refusal with its reason, a peer that is no Oracle listener,
    // the cancel once `interrupt` is raised (which every wait of the channel,
    // the retry delays included, watches until setInterrupt(nullptr)), or,
    // when the server requires native network encryption or integrity (which
    // this channel does not offer), a text that says to use the client library.
    static std::unique_ptr<NetChannel> open(const ConnectTarget &target, Milliseconds timeout,
                                            std::shared_ptr<Interrupt> interrupt);

    // The interrupt the channel's waits watch; null: none.
    void setInterrupt(std::shared_ptr<Interrupt> interrupt) { m_link->setInterrupt(std::move(interrupt)); }

    // The listener that accepted the connection.
    const ListenerAddress &peer() const { return m_peer; }
    // The keepalive's idle seconds on the link (TcpLink::keepAliveIdleSeconds).
    std::optional<int> keepAliveIdleSeconds() const { return m_link->keepAliveIdleSeconds(); }

    // The ACCEPT offered an explicit end-of-request message.
    bool endOfRequestOffered() const { return m_endOfRequest; }

    // Sends `payload` (TTC messages) in as many DATA packets as it needs, all
    // out by `deadline`, else the session is lost.
    void send(thinwire::ByteView payload, Clock::time_point deadline);

    // One packet as it came, with its header parsed.
    struct Packet
    {
        thinwire::ns::Header header;
        thinwire::Bytes bytes; // the whole packet, header included
    };
    // The next whole packet; false when it was not whole by `deadline`, or
    // by `wakeBy`, so that the caller can look at something else meanwhile
    // (a later call goes on with the bytes that came). With no deadline, a
    // packet that has begun must be whole within a few seconds of its first
    // byte. Throws Failure when the link is gone or silent inside a packet,
    // WireError when the packet is malformed (the session is lost either way).
    bool receive(Packet &packet, Clock::time_point deadline, Clock::time_point wakeBy = never);

    // Bytes from the server wait to be read. Never waits.
    bool hasInput() const;

    thinwire::ns::LengthWidth lengthWidth() const { return m_width; }

    // The payload of a DATA packet, the break or reset of a MARKER.
    thinwire::ns::DataView dataOf(const Packet &packet) const;
    thinwire::ns::Marker markerOf(const Packet &packet) const;

    // Asks the server to interrupt the running call (a MARKER). Never waits.
    // Any thread.
    void sendBreak() noexcept;
    // Answers the server's break marker (a MARKER asking for a reset).
    void sendReset(Clock::time_point deadline);

    // Tells the server the session ends (a DATA packet with the end-of-file
    // flag) as well as the link allows, then closes the link. Never waits
    // for an answer.
    void close() noexcept;

    // Cuts what the link delivers into whole packets, with the deadlines above.
    class PacketReader
    {
    public:
        explicit PacketReader(TcpLink &link);
        void setLengthWidth(thinwire::ns::LengthWidth width) { m_stream.setLengthWidth(width); }
        // As NetChannel::receive.
        bool next(Packet &packet, Clock::time_point deadline, Clock::time_point wakeBy = never);
        // Bytes received that are no whole packet yet.
        thinwire::ByteView unread() const { return m_stream.unread(); }
        std::size_t pending() const { return m_stream.pending(); }

    private:
        TcpLink &m_link;
        thinwire::ns::PacketStream m_stream;
        thinwire::Bytes m_scratch;
        std::optional<Clock::time_point> m_began; // the first byte of the packet under way
    };

private:
    NetChannel(std::unique_ptr<TcpLink> link, const thinwire::ns::AcceptReply &accept, ListenerAddress peer);

    std::unique_ptr<TcpLink> m_link;
    ListenerAddress m_peer;
    thinwire::ns::LengthWidth m_width;
    std::uint32_t m_sdu;
    bool m_endOfRequest;
    PacketReader m_reader;
};
