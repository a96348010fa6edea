/*
 * Builds and reads the server's side of Oracle Net session-layer packets. Big-endian helpers write
 * and read 16- and 32-bit fields, and framePacket puts a body behind the eight-byte header.
 * readConnect checks a client's CONNECT and takes out its versions, SDU and connect data, and the
 * body functions lay out ACCEPT, REFUSE, REDIRECT, DATA, MARKER and CONTROL packets. Whether
 * lengths take two or four bytes is passed in by the caller, so nothing here keeps state between
 * calls.
 */
#include "NetPackets.h"

#include <stdexcept>

namespace standin::net {
namespace {

// Most significant byte first: 319 (0x013F) goes out as 0x01, 0x3F.
void put16(Bytes &out, std::uint16_t value)
{
    out.push_back(std::uint8_t(value >> 8));
    out.push_back(std::uint8_t(value));
}

void put32(Bytes &out, std::uint32_t value)
{
    put16(out, std::uint16_t(value >> 16));
    put16(out, std::uint16_t(value));
}

// No bounds check: the caller makes sure offset + 1 lies inside the view.
std::uint16_t at16(ByteView bytes, std::size_t offset)
{
    return std::uint16_t(bytes[offset] << 8 | bytes[offset + 1]);
}

std::uint32_t at32(ByteView bytes, std::size_t offset)
{
    return std::uint32_t(at16(bytes, offset)) << 16 | at16(bytes, offset + 2);
}

// Caps a 32-bit size for the ACCEPT's 16-bit fields: an SDU of 2097152 goes there as 65535, while
// the wide fields at 32 and 36 carry the full value.
std::uint16_t narrow(std::uint32_t value)
{
    return std::uint16_t(value > largestNarrowSdu ? largestNarrowSdu : value);
}

// CONNECT offsets: the fields every version has end with the NA flags at
// 32/33; from version 315 the 32-bit SDU is at 58.
constexpr std::size_t connectShortest = 34;
constexpr std::size_t connectWideSdu = 58;
// Reads as 1 only from a peer that writes big-endian; a little-endian 1 reads as 256.
constexpr std::uint16_t bigEndianOne = 1;

} // namespace

// Narrow lengths use only bytes 0 and 1, since bytes 2 and 3 are a checksum. Type and flags sit at
// 4 and 5 in both forms.
Header readHeader(ByteView first8, bool wideLength)
{
    Header header;
    header.length = wideLength ? at32(first8, 0) : at16(first8, 0);
    header.type = first8[4];
    header.flags = first8[5];
    return header;
}

// The length counts the header, so a 100-byte body makes a 108-byte packet. The size check comes
// before anything is built.
Bytes framePacket(PacketType type, std::uint8_t flags, ByteView body, bool wideLength)
{
    const std::size_t length = headerSize + body.size();
    if (length > (wideLength ? largestWideSdu : largestNarrowSdu))
        throw std::length_error("packet of " + std::to_string(length) + " bytes");
    Bytes packet;
    packet.reserve(length);
    if (wideLength) {
        put32(packet, std::uint32_t(length));
    } else {
        put16(packet, std::uint16_t(length));
        put16(packet, 0); // packet checksum, unused
    }
    packet.push_back(std::uint8_t(type));
    packet.push_back(flags);
    put16(packet, 0); // header checksum, unused
    packet.insert(packet.end(), body.begin(), body.end());
    return packet;
}

// Returns at the first problem, so the fields read up to that point are set and the rest keep
// their defaults; the caller must look at `problem` first.
ConnectFields readConnect(ByteView packet, std::string &problem)
{
    ConnectFields connect;
    if (packet.size() < connectShortest) {
        problem = "CONNECT of " + std::to_string(packet.size()) + " bytes";
        return connect;
    }
    connect.version = at16(packet, 8);
    connect.lowestVersion = at16(packet, 10);
    connect.sdu = at16(packet, 14);
    if (at16(packet, 22) != bigEndianOne) {
        problem = "CONNECT in another byte order";
        return connect;
    }
    connect.dataLength = at16(packet, 24);
    const std::uint16_t dataOffset = at16(packet, 26);
    // The 32-bit SDU replaces the 16-bit one only when the packet reaches byte 62; a shorter
    // CONNECT of version 315 keeps the 16-bit value.
    if (connect.version >= wideLengthVersion && packet.size() >= connectWideSdu + 4)
        connect.sdu = at32(packet, connectWideSdu);
    // An offset equal to the packet's size is allowed: it means nothing is inline.
    if (dataOffset < connectShortest || dataOffset > packet.size()) {
        problem = "CONNECT data at offset " + std::to_string(dataOffset);
        return connect;
    }
    const std::size_t inlineBytes = packet.size() - dataOffset;
    // With data offset 58, a 58-byte packet announcing 200 bytes waits for a DATA packet, and a
    // 100-byte packet gives "42 of 200". Inline bytes beyond dataLength are ignored.
    if (connect.dataLength > 0 && inlineBytes == 0) {
        connect.dataFollows = true;
    } else if (connect.dataLength > inlineBytes) {
        problem = "CONNECT with " + std::to_string(inlineBytes) + " of " + std::to_string(connect.dataLength)
            + " connect data bytes";
    } else {
        connect.connectData.assign(reinterpret_cast<const char *>(packet.data()) + dataOffset, connect.dataLength);
    }
    return connect;
}

// Offsets in the comments count from the packet's start, as the body follows the header. Each
// version step adds a tail: 9 bytes from 315 (SDU, TDU, compression) and 4 more from 318.
Bytes acceptBody(const AcceptFields &accept)
{
    const bool wide = accept.version >= wideLengthVersion;
    const bool flagsWord = accept.version >= flagsWordVersion;
    Bytes body;
    put16(body, accept.version);          // 8
    put16(body, 0);                       // 10: service options
    put16(body, narrow(accept.sdu));      // 12
    put16(body, narrow(accept.tdu));      // 14
    put16(body, bigEndianOne);            // 16
    put16(body, 0);                       // 18: no accept data
    // 8 + 24 = 32 for version 314, 41 for versions 315 to 317, and 45 from 318, which matches the
    // fields written below.
    put16(body, std::uint16_t(headerSize + 24 + (wide ? 9 : 0) + (flagsWord ? 4 : 0))); // 20: where it would start
    body.push_back(accept.naFlags0);      // 22
    body.push_back(accept.naFlags1);      // 23
    body.insert(body.end(), 8, 0);        // 24: pool timeout, tick size, reconnect address
    if (wide) {
        put32(body, accept.sdu);          // 32
        put32(body, accept.tdu);          // 36
        body.push_back(0);                // 40: no compression
        if (flagsWord)
            put32(body, accept.flags);    // 41
    }
    return body;
}

Bytes refuseBody(std::uint8_t userReason, std::uint8_t systemReason, std::string_view text)
{
    Bytes body{userReason, systemReason};
    put16(body, std::uint16_t(text.size()));
    body.insert(body.end(), text.begin(), text.end());
    return body;
}

// The length is always written. With dataFollows the caller has to send the data itself in a DATA
// packet after this one.
Bytes redirectBody(std::string_view data, bool dataFollows)
{
    Bytes body;
    put16(body, std::uint16_t(data.size()));
    if (!dataFollows)
        body.insert(body.end(), data.begin(), data.end());
    return body;
}

Bytes dataBody(ByteView payload, std::uint16_t dataFlags)
{
    Bytes body;
    body.reserve(2 + payload.size());
    put16(body, dataFlags);
    body.insert(body.end(), payload.begin(), payload.end());
    return body;
}

// A body under two bytes gives wellFormed false and an empty payload. The payload is a view into
// `body` and lives only as long as that storage does.
DataFields readData(ByteView body)
{
    DataFields data;
    if (body.size() < 2)
        return data;
    data.flags = at16(body, 0);
    data.payload = body.subspan(2);
    data.wellFormed = true;
    return data;
}

Bytes markerBody(std::uint8_t data)
{
    return {1, 0, data};
}

// Types 0 and 1 both pass. Since a data byte is 0 to 255, -1 cannot be mistaken for one.
int readMarker(ByteView body)
{
    if (body.size() < 3 || body[0] > 1)
        return -1;
    return body[2];
}

// The fields in order are a 2-byte command, a 4-byte zero, a 4-byte error, then a 4-byte text
// length.
Bytes controlErrorBody(std::uint32_t error, std::string_view message)
{
    constexpr std::uint16_t errorCommand = 8;
    Bytes body;
    put16(body, errorCommand);
    put32(body, 0);
    put32(body, error);
    put32(body, std::uint32_t(message.size()));
    body.insert(body.end(), message.begin(), message.end());
    return body;
}

} // namespace standin::net
