/*
 * Turns a connected socket into whole Oracle Net packets. read() takes the eight-byte header,
 * checks the length, then reads the rest; write() frames a body and sends all of it; writeData()
 * spreads a payload over DATA packets. Until accepted() is called, lengths take two bytes and the
 * limit is 65535; after it, the negotiated width and sizes apply to the rest of the connection.
 * The channel owns the socket and closes it when destroyed.
 */
#include "PacketChannel.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace standin {

PacketChannel::PacketChannel(int socket)
    : m_socket(socket)
{
}

PacketChannel::~PacketChannel()
{
    ::close(m_socket);
}

void PacketChannel::accepted(std::uint16_t version, std::uint32_t sdu, std::uint32_t clientSdu)
{
    m_wideLength = version >= net::wideLengthVersion;
    m_sdu = sdu;
    // If 2048 is granted and the client asked for 8192, client packets of up to 8192 bytes pass,
    // while the server writes at most 2048.
    m_readLimit = std::max(sdu, clientSdu);
}

// recv may return fewer bytes than asked for, so it loops. A zero return is the end of the stream,
// and EINTR is retried.
void PacketChannel::readExactly(std::uint8_t *into, std::size_t count)
{
    while (count > 0) {
        const ssize_t got = ::recv(m_socket, into, count, 0);
        if (got == 0)
            throw ConnectionClosed("the client closed the connection");
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw ConnectionClosed("the connection failed");
        }
        into += got;
        count -= static_cast<std::size_t>(got);
    }
}

Packet PacketChannel::read()
{
    Packet packet;
    packet.bytes.resize(net::headerSize);
    readExactly(packet.bytes.data(), net::headerSize);
    packet.header = net::readHeader(packet.bytes, m_wideLength);
    if (packet.header.length < net::headerSize)
        throw ProtocolViolation("packet of " + std::to_string(packet.header.length) + " bytes, shorter than its header");
    // Rejected before the buffer grows, so a huge length allocates nothing.
    if (packet.header.length > m_readLimit)
        throw ProtocolViolation("packet of " + std::to_string(packet.header.length) + " bytes, over the SDU");
    packet.bytes.resize(packet.header.length);
    readExactly(packet.bytes.data() + net::headerSize, packet.header.length - net::headerSize);
    return packet;
}

bool PacketChannel::readable(std::chrono::milliseconds wait)
{
    pollfd entry{m_socket, POLLIN, 0};
    int result;
    do {
        result = ::poll(&entry, 1, static_cast<int>(wait.count()));
    } while (result < 0 && errno == EINTR);
    // A timeout and a poll error both give false.
    return result > 0;
}

void PacketChannel::write(net::PacketType type, thinwire::ByteView body, std::uint8_t flags)
{
    send(net::framePacket(type, flags, body, m_wideLength));
}

void PacketChannel::send(thinwire::ByteView packet)
{
    std::size_t sent = 0;
    while (sent < packet.size()) {
        // MSG_NOSIGNAL turns a vanished peer into an error return instead of SIGPIPE.
        const ssize_t done = ::send(m_socket, packet.data() + sent, packet.size() - sent, MSG_NOSIGNAL);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            throw ConnectionClosed("the client is gone");
        }
        sent += static_cast<std::size_t>(done);
    }
}

void PacketChannel::writeData(thinwire::ByteView payload, std::uint16_t lastFlags)
{
    // Each piece gets the SDU minus the 8-byte header and 2 flag bytes. With an SDU of 2048 that
    // is 2038, so 5000 bytes go out as 2038, 2038 and 924, with lastFlags only on the last. An
    // empty payload still sends one DATA packet.
    const std::size_t room = m_sdu - net::headerSize - 2;
    do {
        const std::size_t piece = std::min(room, payload.size());
        write(net::PacketType::Data, net::dataBody(payload.first(piece), piece == payload.size() ? lastFlags : 0));
        payload = payload.subspan(piece);
    } while (!payload.empty());
}

void PacketChannel::writeMarker(std::uint8_t data)
{
    write(net::PacketType::Marker, net::markerBody(data));
}

// The descriptor stays open until the destructor runs, so another thread's blocked read sees the
// end instead of a closed descriptor.
void PacketChannel::shutdown()
{
    ::shutdown(m_socket, SHUT_RDWR);
}

} // namespace standin
