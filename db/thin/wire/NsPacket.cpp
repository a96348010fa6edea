// Field offsets are from the start of the packet, header included, as the
// protocol states them.
#include "NsPacket.h"

#include "ByteReader.h"
#include "ByteWriter.h"
#include "WireError.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace thinwire::ns {
namespace {

// CONNECT: the fixed part ends where inline connect data starts.
constexpr std::size_t connectFixedPart = 74;
// Where parseConnect's minimum length lies: offsets 8 to 31 hold the ten 2-byte fields and one
// 4-byte field, and the two NA flag bytes at 32 and 33 end the fields at 34.
constexpr std::size_t connectMinimum = 34;        // through the NA flags
// buildConnect fills offsets 34 to 49 with connectPoolFields - connectMinimum = 16 zero bytes.
// Four 2-byte pool and reconnect fields follow at 50 to 57.
constexpr std::size_t connectPoolFields = 50;     // after the unused cross-facility items
// The 32-bit SDU sits at 58 to 61 and the TDU at 62 to 65. Compression (4 bytes) and connectFlags2
// (4 bytes) then run from 66 to 74, which is connectFixedPart.
constexpr std::size_t connectLargeFields = 58;    // the 32-bit SDU and TDU
constexpr std::size_t connectLargeFieldsEnd = 66;

// ACCEPT: the part every version has, and the ends of the 3.15 and 3.18 parts.
constexpr std::size_t acceptBase = 32;
// The 32-bit SDU and TDU at 32 to 39 plus the one compression byte at 40 end at 41. The 4-byte
// flags of version 318 and later end at 45.
constexpr std::size_t acceptLargeFieldsEnd = 41;
constexpr std::size_t acceptFlagsEnd = 45;

// REFUSE has its two reason bytes at 8 and 9, and its data length at 10 to 11, so the data starts
// at 12. REDIRECT has only the length at 8 to 9. DATA needs its 2-byte flags at 8 to 9. MARKER is
// the header plus three bytes: type, zero and data.
constexpr std::size_t refuseDataStart = 12;
constexpr std::size_t redirectDataStart = 10;
constexpr std::size_t dataPayloadStart = 10;
constexpr std::size_t markerLength = 11;

// The value 1 in the sender's byte order, so that the peer can tell it.
constexpr std::uint16_t byteOrderProbe = 1;

// Any byte that is not one of the listed enumerators leaves the switch and yields false. For
// example, 3 and 7 are rejected.
bool isKnownType(std::uint8_t type)
{
    switch (static_cast<PacketType>(type)) {
    case PacketType::Connect:
    case PacketType::Accept:
    case PacketType::Refuse:
    case PacketType::Redirect:
    case PacketType::Data:
    case PacketType::Resend:
    case PacketType::Marker:
    case PacketType::Control:
        return true;
    }
    return false;
}

// A reader over the body of `packet` (as splitPacket checked it) that starts
// at the absolute offset `offset`.
ByteReader bodyReader(const PacketView &packet, std::size_t offset)
{
    ByteReader reader(packet.body);
    // The body starts at absolute offset headerSize, so an offset of 34 skips 26 body bytes.
    // Callers pass offsets of at least headerSize.
    reader.skip(offset - headerSize);
    return reader;
}

// splitPacket has already checked the header and that the length equals the packet's size. Only
// the type is left to compare, and the error reports it as a number.
PacketView expectPacket(ByteView packet, PacketType type, LengthWidth width, const char *what)
{
    const PacketView view = splitPacket(packet, width);
    if (view.header.type != type)
        throw WireError(std::string(what) + " expected, packet type " + std::to_string(int(view.header.type))
                        + " received");
    return view;
}

// header.length equals the packet's size once splitPacket has passed, so this check bounds every
// absolute offset below `length`.
void requireLength(const PacketView &packet, std::size_t length, const char *what)
{
    if (packet.header.length < length)
        throw WireError(std::string(what) + " of " + std::to_string(packet.header.length) + " bytes, at least "
                        + std::to_string(length) + " needed");
}

// Fills a 16-bit field. The default TDU of 2097152 becomes 65535, while an SDU of 8192 stays as it
// is.
std::uint16_t clampToShort(std::uint32_t value)
{
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(value, maximumShortSdu));
}

// The data of a REFUSE or REDIRECT, from `dataStart` on, with its 2-byte
// length just before: inline when present, or announced for the following
// DATA packet.
std::string variablePart(const PacketView &packet, std::size_t dataStart, bool &dataFollows, const char *what)
{
    // Guarantees that the 2-byte length just before `dataStart` is inside the packet.
    requireLength(packet, dataStart, what);
    ByteReader reader = bodyReader(packet, dataStart - 2);
    const std::uint16_t length = reader.takeU16();
    // A nonzero length in a packet that ends exactly at the data's start means the text travels in
    // the next DATA packet. For example, a REFUSE of 12 bytes announcing 80 has dataFollows set.
    dataFollows = length > 0 && packet.header.length == dataStart;
    if (dataFollows)
        return {};
    // A length that is present but only partly covered by the packet throws. Bytes after the
    // announced length are ignored.
    if (length > reader.remaining())
        throw WireError(std::string(what) + " announces " + std::to_string(length) + " data bytes, holds "
                        + std::to_string(reader.remaining()));
    return std::string(textOf(reader.takeBytes(length)));
}

} // namespace

LengthWidth lengthWidthFor(std::uint16_t acceptedVersion)
{
    // 315 or later gives 4-byte lengths, so 314 gives Short and 319 gives Long.
    return acceptedVersion >= largeLengthVersion ? LengthWidth::Long : LengthWidth::Short;
}

std::uint32_t maximumPacketLength(LengthWidth width)
{
    // Long allows 2097152 bytes per packet and Short allows 65535, header included.
    return width == LengthWidth::Long ? maximumLargeSdu : maximumShortSdu;
}

Header parseHeader(ByteView bytes, LengthWidth width)
{
    ByteReader reader(bytes);
    // Only the first headerSize bytes are read, so a longer buffer holding more of the stream, or
    // a packet not yet complete, is accepted.
    if (reader.remaining() < headerSize)
        throw WireError("packet header of " + std::to_string(bytes.size()) + " bytes");
    Header header;
    if (width == LengthWidth::Long) {
        // The 4-byte length takes bytes 0 to 3, so packetChecksum keeps its default 0.
        header.length = reader.takeU32();
    } else {
        header.length = reader.takeU16();
        header.packetChecksum = reader.takeU16();
    }
    const std::uint8_t type = reader.takeU8();
    header.flags = reader.takeU8();
    header.headerChecksum = reader.takeU16();
    // The length is checked before the type. A Short length of 7, or a Long one of 2097153, throws
    // even when the type is known.
    if (header.length < headerSize || header.length > maximumPacketLength(width))
        throw WireError("packet length " + std::to_string(header.length) + " out of range");
    if (!isKnownType(type))
        throw WireError("unknown packet type " + std::to_string(type));
    header.type = static_cast<PacketType>(type);
    return header;
}

Bytes buildPacket(PacketType type, std::uint8_t flags, ByteView body, LengthWidth width)
{
    const std::size_t length = headerSize + body.size();
    // The limit counts the header. A Short packet with a 65528-byte body makes 65536 and throws.
    if (length > maximumPacketLength(width))
        throw WireError("packet of " + std::to_string(length) + " bytes is too long");
    ByteWriter writer;
    if (width == LengthWidth::Long) {
        writer.putU32(static_cast<std::uint32_t>(length));
    } else {
        writer.putU16(static_cast<std::uint16_t>(length));
        // The packet checksum is written as 0, and the header checksum below is too.
        writer.putU16(0);
    }
    writer.putU8(static_cast<std::uint8_t>(type));
    writer.putU8(flags);
    writer.putU16(0);
    writer.putBytes(body);
    return writer.take();
}

PacketView splitPacket(ByteView packet, LengthWidth width)
{
    const Header header = parseHeader(packet, width);
    // Exact equality: trailing bytes or a truncated packet are both rejected.
    if (header.length != packet.size())
        throw WireError("packet header says " + std::to_string(header.length) + " bytes, packet has "
                        + std::to_string(packet.size()));
    return {header, packet.subspan(headerSize)};
}

std::vector<Bytes> buildConnect(const ConnectRequest &request, std::uint8_t headerFlags)
{
    // Connect data of up to 230 bytes goes inline, so the largest inline CONNECT is 74 + 230 = 304
    // bytes.
    const bool inlineData = request.connectData.size() <= maximumInlineConnectData;
    ByteWriter body; // from offset 8
    body.putU16(request.version);
    body.putU16(request.lowestVersion);
    body.putU16(request.options);
    body.putU16(clampToShort(request.sdu));
    body.putU16(clampToShort(request.tdu));
    body.putU16(request.transportCharacteristics);
    body.putU16(0); // line turnaround
    body.putU16(byteOrderProbe);
    // Holds the full connect data length even when the data goes in the following DATA packet.
    // parseConnect uses that case to set dataFollows.
    body.putU16(static_cast<std::uint16_t>(request.connectData.size()));
    // The offset is 74 in both cases. When the data is not inline, the packet ends at that offset,
    // which is how a receiver recognises the data follows.
    body.putU16(static_cast<std::uint16_t>(connectFixedPart));
    body.putU32(0); // most connect data we take back
    body.putU8(request.naFlags0);
    body.putU8(request.naFlags1);
    // 16 zero bytes bring the writer from offset 34 to 50.
    body.putZeros(connectPoolFields - connectMinimum);
    body.putU16(0);         // connection pool timeout
    body.putU16(0);         // tick size
    body.putU16(0);         // reconnect address length
    body.putU16(0);         // reconnect address offset
    // Offsets 58 to 65 carry the unclamped values. A TDU of 2097152 appears here while the 16-bit
    // field holds 65535.
    body.putU32(request.sdu);
    body.putU32(request.tdu);
    body.putU16(0); // compression off
    body.putU16(0);
    // Ends the fixed part at offset 74, matching the data offset written above.
    body.putU32(request.connectFlags2);
    if (inlineData)
        body.putText(request.connectData);

    std::vector<Bytes> packets;
    packets.push_back(buildPacket(PacketType::Connect, headerFlags, body.bytes(), LengthWidth::Short));
    if (!inlineData)
        packets.push_back(buildData(viewOf(request.connectData), 0, LengthWidth::Short));
    return packets;
}

ReceivedConnect parseConnect(ByteView packet)
{
    const PacketView view = expectPacket(packet, PacketType::Connect, LengthWidth::Short, "CONNECT");
    requireLength(view, connectMinimum, "CONNECT");
    ReceivedConnect received;
    received.headerFlags = view.header.flags;
    ConnectRequest &request = received.request;
    ByteReader reader = bodyReader(view, headerSize);
    request.version = reader.takeU16();
    request.lowestVersion = reader.takeU16();
    request.options = reader.takeU16();
    // These 16-bit values are provisional. The 32-bit fields below replace them when the version
    // and length allow.
    request.sdu = reader.takeU16();
    request.tdu = reader.takeU16();
    request.transportCharacteristics = reader.takeU16();
    reader.skip(2); // line turnaround
    // The probe at offsets 22 to 23 must read as 1. A peer writing the other byte order sends what
    // reads as 256 and is rejected.
    if (reader.takeU16() != byteOrderProbe)
        throw WireError("CONNECT in a byte order other than big-endian");
    received.connectDataLength = reader.takeU16();
    const std::uint16_t dataOffset = reader.takeU16();
    // Skips offsets 28 to 31.
    reader.skip(4);
    request.naFlags0 = reader.takeU8();
    request.naFlags1 = reader.takeU8();
    // The reader is at 34, and skipping 24 bytes reaches the SDU at 58. A version 315 CONNECT
    // shorter than 66 bytes keeps its 16-bit values.
    if (request.version >= largeLengthVersion && view.header.length >= connectLargeFieldsEnd) {
        reader.skip(connectLargeFields - connectMinimum);
        request.sdu = reader.takeU32();
        request.tdu = reader.takeU32();
    }
    // A length of 74 implies the 66 checked above, so the reader has consumed the 32-bit fields
    // and stands at the compression field at 66.
    if (request.version >= largeLengthVersion && view.header.length >= connectFixedPart) {
        reader.skip(4); // compression
        request.connectFlags2 = reader.takeU32();
    }

    // Limits the offset to between 34 and the packet's end, so `available` below cannot underflow.
    if (dataOffset < connectMinimum || dataOffset > view.header.length)
        throw WireError("CONNECT data offset " + std::to_string(dataOffset) + " out of range");
    const std::size_t available = view.header.length - dataOffset;
    // Announced data with nothing after the offset means it comes in the next DATA packet. For
    // example, a length of 300 in a 74-byte CONNECT at offset 74.
    if (received.connectDataLength > 0 && available == 0) {
        received.dataFollows = true;
    } else if (received.connectDataLength > available) {
        throw WireError("CONNECT announces " + std::to_string(received.connectDataLength) + " connect data bytes, holds "
                        + std::to_string(available));
    } else {
        // Reads from the whole packet, because dataOffset is absolute. Bytes after the announced
        // length are ignored.
        request.connectData = textOf(packet.subspan(dataOffset, received.connectDataLength));
    }
    return received;
}

Bytes buildAccept(const AcceptReply &reply)
{
    const bool large = reply.version >= largeLengthVersion;
    // The packet length and data offset: 300 gives 32, 315 gives 41, and 319 gives 45. The body
    // written below makes exactly 24, 33 or 37 bytes after the header.
    const std::size_t length = !large ? acceptBase
        : reply.version >= acceptFlagsVersion ? acceptFlagsEnd
                                               : acceptLargeFieldsEnd;
    ByteWriter body;
    body.putU16(reply.version);
    body.putU16(reply.options);
    body.putU16(clampToShort(reply.sdu));
    body.putU16(clampToShort(reply.tdu));
    body.putU16(byteOrderProbe);
    body.putU16(0); // no accept data
    // With no accept data, the data offset is the packet's end.
    body.putU16(static_cast<std::uint16_t>(length));
    body.putU8(reply.naFlags0);
    body.putU8(reply.naFlags1);
    body.putU16(0); // connection pool timeout
    body.putU16(0); // tick size
    body.putU16(0); // reconnect address length
    body.putU16(0); // reconnect address offset
    if (large) {
        body.putU32(reply.sdu);
        body.putU32(reply.tdu);
        body.putU8(reply.compressionFlags);
        if (reply.version >= acceptFlagsVersion)
            body.putU32(reply.flags2);
    }
    return buildPacket(PacketType::Accept, 0, body.bytes(), LengthWidth::Short);
}

AcceptReply parseAccept(ByteView packet)
{
    const PacketView view = expectPacket(packet, PacketType::Accept, LengthWidth::Short, "ACCEPT");
    requireLength(view, acceptBase, "ACCEPT");
    AcceptReply reply;
    ByteReader reader = bodyReader(view, headerSize);
    reply.version = reader.takeU16();
    reply.options = reader.takeU16();
    reply.sdu = reader.takeU16();
    reply.tdu = reader.takeU16();
    // The probe at offsets 16 to 17 must read as 1, as in parseConnect.
    if (reader.takeU16() != byteOrderProbe)
        throw WireError("ACCEPT in a byte order other than big-endian");
    reader.skip(4); // accept data length and offset
    reply.naFlags0 = reader.takeU8();
    reply.naFlags1 = reader.takeU8();
    // Skips the pool timeout, tick size and reconnect address fields, leaving the reader at offset
    // 32.
    reader.skip(8);
    const bool large = reply.version >= largeLengthVersion;
    if (large) {
        // Each extension is length-checked only when the version says it is present. A 32-byte
        // ACCEPT of version 300 passes.
        requireLength(view, acceptLargeFieldsEnd, "ACCEPT");
        reply.sdu = reader.takeU32();
        reply.tdu = reader.takeU32();
        reply.compressionFlags = reader.takeU8();
    }
    if (reply.version >= acceptFlagsVersion) {
        requireLength(view, acceptFlagsEnd, "ACCEPT");
        reply.flags2 = reader.takeU32();
    }
    // Only versions 300 to 319 are accepted, and only after all fields were read.
    if (reply.version < lowestVersion || reply.version > ourVersion)
        throw WireError("ACCEPT of protocol version " + std::to_string(reply.version));
    // The SDU ceiling depends on the version. Version 314 allows up to 65535, while 315 allows up
    // to 2097152, and each needs at least 512.
    const std::uint32_t largestSdu = large ? maximumLargeSdu : maximumShortSdu;
    if (reply.sdu < minimumSdu || reply.sdu > largestSdu)
        throw WireError("ACCEPT with SDU " + std::to_string(reply.sdu));
    if (reply.tdu < minimumTdu || reply.tdu > maximumTdu)
        throw WireError("ACCEPT with TDU " + std::to_string(reply.tdu));
    return reply;
}

bool acceptSkipsNetworkAuthentication(const AcceptReply &reply)
{
    // Either flag is enough: noServices in the second byte or disabledForConnection in the first.
    return (reply.naFlags1 & naflag::noServices) != 0 || (reply.naFlags0 & naflag::disabledForConnection) != 0;
}

Bytes buildRefuse(const Refusal &refusal)
{
    ByteWriter body;
    body.putU8(refusal.userReason);
    body.putU8(refusal.systemReason);
    // The length is followed directly by the data, so the data starts at 12, as parseRefuse
    // expects.
    body.putU16(static_cast<std::uint16_t>(refusal.data.size()));
    body.putText(refusal.data);
    return buildPacket(PacketType::Refuse, 0, body.bytes(), LengthWidth::Short);
}

Refusal parseRefuse(ByteView packet)
{
    const PacketView view = expectPacket(packet, PacketType::Refuse, LengthWidth::Short, "REFUSE");
    Refusal refusal;
    // Runs first so that the length check of 12 bytes precedes reading the reason bytes at offsets
    // 8 and 9.
    refusal.data = variablePart(view, refuseDataStart, refusal.dataFollows, "REFUSE");
    ByteReader reader = bodyReader(view, headerSize);
    refusal.userReason = reader.takeU8();
    refusal.systemReason = reader.takeU8();
    return refusal;
}

int refusalErrorCode(std::string_view data)
{
    // Only the first "(ERR=" counts.
    const std::size_t start = data.find("(ERR=");
    if (start == std::string_view::npos)
        return 0;
    // Skips the five characters of "(ERR=".
    const char *first = data.data() + start + 5;
    int code = 0;
    const auto [end, error] = std::from_chars(first, data.data() + data.size(), code);
    const bool closed = end != data.data() + data.size() && *end == ')';
    // The digits must be present, fit in an int and be closed by ')'. "(ERR=12514)" gives 12514,
    // while "(ERR=)", "(ERR=125" at the end, or an overflowing number gives 0.
    return error == std::errc() && end != first && closed ? code : 0;
}

Bytes buildRedirect(std::string_view address, std::string_view connectData)
{
    std::string data(address);
    if (!connectData.empty()) {
        // A NUL separates address and connect data. The header flag below is set only in that
        // case, and redirectTarget splits on it.
        data += '\0';
        data += connectData;
    }
    ByteWriter body;
    body.putU16(static_cast<std::uint16_t>(data.size()));
    body.putText(data);
    const std::uint8_t flags = connectData.empty() ? 0 : headerflag::redirectCarriesConnectData;
    return buildPacket(PacketType::Redirect, flags, body.bytes(), LengthWidth::Short);
}

Redirect parseRedirect(ByteView packet)
{
    const PacketView view = expectPacket(packet, PacketType::Redirect, LengthWidth::Short, "REDIRECT");
    Redirect redirect;
    redirect.headerFlags = view.header.flags;
    redirect.data = variablePart(view, redirectDataStart, redirect.dataFollows, "REDIRECT");
    return redirect;
}

RedirectTarget redirectTarget(const Redirect &redirect)
{
    // Without the flag, all the data is the address and connectData stays empty.
    if (!(redirect.headerFlags & headerflag::redirectCarriesConnectData))
        return {redirect.data, {}};
    // Splits at the first NUL, so "addr\0cd" gives "addr" and "cd". Data still to follow
    // (dataFollows, empty data) with the flag set throws here.
    const std::size_t end = redirect.data.find('\0');
    if (end == std::string::npos)
        throw WireError("REDIRECT without the NUL between address and connect data");
    return {redirect.data.substr(0, end), redirect.data.substr(end + 1)};
}

Bytes buildResend(std::uint8_t headerFlags)
{
    // The header alone makes an 8-byte packet.
    return buildPacket(PacketType::Resend, headerFlags, {}, LengthWidth::Short);
}

Bytes buildData(ByteView payload, std::uint16_t dataFlags, LengthWidth width)
{
    ByteWriter body;
    body.putU16(dataFlags);
    body.putBytes(payload);
    // The width is the caller's. Before the ACCEPT it is Short, as for overlong connect data.
    return buildPacket(PacketType::Data, 0, body.bytes(), width);
}

DataView parseData(ByteView packet, LengthWidth width)
{
    const PacketView view = expectPacket(packet, PacketType::Data, width, "DATA");
    // At least the 2 flag bytes. The payload may be empty.
    requireLength(view, dataPayloadStart, "DATA");
    ByteReader reader(view.body);
    DataView data;
    data.dataFlags = reader.takeU16();
    // The payload is everything after the flags, as a view into `packet`, which must outlive it.
    data.payload = view.body.subspan(2);
    return data;
}

Bytes buildMarker(const Marker &marker, LengthWidth width)
{
    // Three body bytes (type, zero, data) give the 11 bytes parseMarker requires.
    const std::uint8_t body[] = {static_cast<std::uint8_t>(marker.type), 0, marker.data};
    return buildPacket(PacketType::Marker, 0, body, width);
}

Marker parseMarker(ByteView packet, LengthWidth width)
{
    const PacketView view = expectPacket(packet, PacketType::Marker, width, "MARKER");
    requireLength(view, markerLength, "MARKER");
    Marker marker;
    // Indexing is within bounds because the packet has at least 11 bytes, that is, 3 body bytes.
    const std::uint8_t type = view.body[0];
    if (type != static_cast<std::uint8_t>(MarkerType::NoData) && type != static_cast<std::uint8_t>(MarkerType::OneByte))
        throw WireError("MARKER of type " + std::to_string(type));
    marker.type = static_cast<MarkerType>(type);
    // The data byte is read for a NoData marker too.
    marker.data = view.body[2];
    return marker;
}

Bytes buildControl(const Control &control, LengthWidth width)
{
    ByteWriter body;
    body.putU16(control.command);
    // Only the error command carries data: three 4-byte numbers, of which only the middle one, the
    // error, is filled. Every other command is a 2-byte body.
    if (control.command == controlErrorCommand) {
        body.putU32(0);
        body.putU32(control.error);
        body.putU32(0);
    }
    return buildPacket(PacketType::Control, 0, body.bytes(), width);
}

Control parseControl(ByteView packet, LengthWidth width)
{
    const PacketView view = expectPacket(packet, PacketType::Control, width, "CONTROL");
    ByteReader reader(view.body);
    Control control;
    control.command = reader.takeU16();
    // Mirrors buildControl: skips the first number, takes the error and skips the third. Other
    // commands leave error at 0, and bytes after the command are ignored.
    if (control.command == controlErrorCommand) {
        reader.skip(4);
        control.error = reader.takeU32();
        reader.skip(4);
    }
    return control;
}

} // namespace thinwire::ns
