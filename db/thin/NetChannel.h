// Oracle Net's session layer for the client: opens a connection to a
// listener (CONNECT, then ACCEPT, REFUSE, REDIRECT or RESEND), then carries
// TTC messages in DATA packets cut to the negotiated SDU, and the break and
// reset MARKER packets.
// Threads: the worker makes every call but sendBreak(), which any thread may
// make while the channel lives (see TcpLink for how its write is kept apart
// from the worker's).
#pragma once

#include "Bytes.h"
#include "ConnectTarget.h"
#include "NsPacket.h"
#include "PacketStream.h"
#include "TcpLink.h"

#include <memory>

class NetChannel
{
public:
    using Milliseconds = TcpLink::Milliseconds;

    // Connects to the target's addresses in order until a listener accepts,
    // following its redirects and resends, all within `timeout` per address.
    // Throws Failure: the last address's failure when none accepts, the
    // listener's refusal with its reason, or, when the server demands native
    // network encryption or integrity (which this channel does not offer), a
    // text that says to use the client library.
    static std::unique_ptr<NetChannel> open(const ConnectTarget &target, Milliseconds timeout);

    // The ACCEPT offered an explicit end-of-request message.
    bool endOfRequestOffered() const { return m_endOfRequest; }

    // Sends `payload` (TTC messages) in as many DATA packets as it needs.
    void send(thinwire::ByteView payload);

    // One packet as it came, with its header parsed.
    struct Packet
    {
        thinwire::ns::Header header;
        thinwire::Bytes bytes; // the whole packet, header included
    };
    // The next packet, waiting at most `wait` (negative: no limit) for its
    // first byte; false when none began in time. Throws Failure when the
    // link is gone or the packet is malformed (the session is lost either way).
    bool receive(Packet &packet, Milliseconds wait);

    // The payload of a DATA packet, the break or reset of a MARKER.
    thinwire::ns::DataView dataOf(const Packet &packet) const;
    thinwire::ns::Marker markerOf(const Packet &packet) const;

    // Asks the server to interrupt the running call (a MARKER). Never waits.
    // Any thread.
    void sendBreak() noexcept;
    // Answers the server's break marker (a MARKER asking for a reset).
    void sendReset();

    // Tells the server the session ends (a DATA packet with the end-of-file
    // flag) as well as the link allows, then closes the link. Never waits
    // for an answer.
    void close() noexcept;

private:
    NetChannel(std::unique_ptr<TcpLink> link, const thinwire::ns::AcceptReply &accept);

    std::unique_ptr<TcpLink> m_link;
    thinwire::ns::LengthWidth m_width;
    std::uint32_t m_sdu;
    bool m_endOfRequest;
    thinwire::ns::PacketStream m_incoming; // received bytes cut into packets
    thinwire::Bytes m_scratch;             // what one read from the link brings
};
