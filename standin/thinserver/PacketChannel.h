// One client's TCP connection seen as Oracle Net packets: whole packets in,
// whole packets out, with the framing rules a listener and a server process
// enforce. Worker thread of that connection only (shutdown(): any thread).
#pragma once

#include "NetPackets.h"

#include <chrono>
#include <cstdint>
#include <stdexcept>

namespace standin {

// The client broke the protocol; the server logs it and closes the connection.
class ProtocolViolation : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The client closed its end, or the socket failed.
class ConnectionClosed : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct Packet {
    net::Header header;
    thinwire::Bytes bytes; // the whole packet, header included

    bool is(net::PacketType type) const { return header.type == std::uint8_t(type); }
    thinwire::ByteView body() const { return thinwire::ByteView(bytes).subspan(net::headerSize); }
};

class PacketChannel
{
public:
    explicit PacketChannel(int socket);
    ~PacketChannel();
    PacketChannel(const PacketChannel &) = delete;
    PacketChannel &operator=(const PacketChannel &) = delete;

    // After the ACCEPT: the accepted version decides the length field's
    // width; the server's packets keep to the granted SDU, and the client's
    // may not exceed the SDU it asked for (python-oracledb 1.2.1 fills
    // packets to 2560 bytes past a granted 2048).
    void accepted(std::uint16_t version, std::uint32_t sdu, std::uint32_t clientSdu);
    bool wideLength() const { return m_wideLength; }
    std::uint32_t sdu() const { return m_sdu; }

    // Blocks for the next packet. Throws ProtocolViolation for a length the
    // framing does not allow, ConnectionClosed at end of stream; the type is
    // the caller's to check.
    Packet read();
    // True when a packet (or the end of the stream) is there to read within `wait`.
    bool readable(std::chrono::milliseconds wait);

    // A packet of `type` around `body`, in the length's current width.
    void write(net::PacketType type, thinwire::ByteView body, std::uint8_t flags = 0);
    // A DATA packet per SDU-sized piece of `payload`; `lastFlags` are the
    // data flags of the last one (the others carry none).
    void writeData(thinwire::ByteView payload, std::uint16_t lastFlags = 0);
    void writeMarker(std::uint8_t data);

    // Ends the connection at once, as a dying server process would; a read
    // blocked in another thread returns.
    void shutdown();

private:
    void readExactly(std::uint8_t *into, std::size_t count);
    void send(thinwire::ByteView bytes);

    int m_socket;
    bool m_wideLength = false;
    std::uint32_t m_sdu = net::largestNarrowSdu;
    std::uint32_t m_readLimit = net::largestNarrowSdu;
};

} // namespace standin
