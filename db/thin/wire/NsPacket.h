// Oracle Net's session layer (NS): the 8-byte header every packet starts
// with, and the bodies of the packets that open a connection (CONNECT,
// ACCEPT, REFUSE, REDIRECT, RESEND), carry TTC (DATA) and interrupt it
// (MARKER). Builders give whole packets, header included; parsers take a
// whole packet (as splitPacket found it) and throw WireError on a malformed
// one. Threads: any; plain values and pure functions.
#pragma once

#include "Bytes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace thinwire::ns {

enum class PacketType : std::uint8_t {
    Connect = 1,
    Accept = 2,
    Refuse = 4,
    Redirect = 5,
    Data = 6,
    Resend = 11,
    Marker = 12,
    Control = 14,
};

constexpr std::size_t headerSize = 8;

// Protocol versions. From largeLengthVersion on, packets after the ACCEPT
// carry a 4-byte length (bytes 0-3) in place of the 2-byte length and the
// packet checksum; everything up to and including the ACCEPT keeps 2 bytes.
constexpr std::uint16_t ourVersion = 319;
constexpr std::uint16_t lowestVersion = 300;
constexpr std::uint16_t largeLengthVersion = 315;
constexpr std::uint16_t acceptFlagsVersion = 318; // the ACCEPT carries its 4-byte flags
constexpr std::uint16_t endOfResponseVersion = 319;

// Session and transport data unit limits.
constexpr std::uint32_t defaultSdu = 8192;
constexpr std::uint32_t minimumSdu = 512;
constexpr std::uint32_t maximumShortSdu = 65535;
constexpr std::uint32_t maximumLargeSdu = 2097152;
constexpr std::uint32_t defaultTdu = 2097152;
constexpr std::uint32_t minimumTdu = 255;
constexpr std::uint32_t maximumTdu = 2097152;

// Header flags (byte 5).
namespace headerflag {
constexpr std::uint8_t redirectCarriesConnectData = 0x02; // REDIRECT: address NUL connect data
constexpr std::uint8_t redirectedConnect = 0x04;          // CONNECT sent after a REDIRECT
constexpr std::uint8_t resendAfterTls = 0x08;             // RESEND: renegotiate TLS first
} // namespace headerflag

// Service options of CONNECT and ACCEPT.
namespace option {
constexpr std::uint16_t dontCare = 0x0001;
constexpr std::uint16_t canSendAttention = 0x0200;
constexpr std::uint16_t canReceiveAttention = 0x0400;
} // namespace option

// Network authentication (NA) flags, bytes flags0/flags1 of CONNECT and ACCEPT.
namespace naflag {
constexpr std::uint8_t wanted = 0x01;
constexpr std::uint8_t disabledForConnection = 0x04;
constexpr std::uint8_t noServices = 0x08;
constexpr std::uint8_t required = 0x10;
} // namespace naflag

// The ACCEPT's 4-byte flags (version 318 on).
namespace acceptflag {
constexpr std::uint32_t checkOutOfBand = 0x00000001;
constexpr std::uint32_t hasEndOfRequest = 0x02000000;
constexpr std::uint32_t fastAuthentication = 0x10000000;
} // namespace acceptflag

// The 2-byte flags at the start of a DATA packet's body.
namespace dataflag {
constexpr std::uint16_t endOfFile = 0x0040; // the peer closes the session
constexpr std::uint16_t compressed = 0x0400;
constexpr std::uint16_t endOfRequest = 0x0800;
constexpr std::uint16_t beginPipeline = 0x1000;
constexpr std::uint16_t endOfResponse = 0x2000;
} // namespace dataflag

// MARKER packets: the type byte, and the data byte of a one-byte marker.
enum class MarkerType : std::uint8_t { NoData = 0, OneByte = 1 };
namespace marker {
constexpr std::uint8_t breakCall = 1;
constexpr std::uint8_t reset = 2;
constexpr std::uint8_t interrupt = 3;
} // namespace marker

// How long a packet's length field is: 2 bytes before the ACCEPT and for
// versions below 315, 4 bytes after an ACCEPT of 315 or later.
enum class LengthWidth { Short, Long };
LengthWidth lengthWidthFor(std::uint16_t acceptedVersion);
std::uint32_t maximumPacketLength(LengthWidth width);

struct Header
{
    std::uint32_t length = 0; // the whole packet, header included
    PacketType type = PacketType::Data;
    std::uint8_t flags = 0;
    std::uint16_t packetChecksum = 0; // only with 2-byte lengths; always 0 today
    std::uint16_t headerChecksum = 0;
};

// The header at the start of `bytes` (at least headerSize of them). Throws
// when the length is below the header's size or above the width's maximum,
// or the type is not one of PacketType. The packet may not be complete yet.
Header parseHeader(ByteView bytes, LengthWidth width);

// A whole packet with `body` after a header of the right length.
Bytes buildPacket(PacketType type, std::uint8_t flags, ByteView body, LengthWidth width);

// The header of a whole packet and the bytes after it; throws when the
// header's length is not the packet's size.
struct PacketView
{
    Header header;
    ByteView body;
};
PacketView splitPacket(ByteView packet, LengthWidth width);

// CONNECT: what the client asks for. Always sent with 2-byte lengths.
struct ConnectRequest
{
    std::uint16_t version = ourVersion;
    std::uint16_t lowestVersion = ns::lowestVersion;
    std::uint16_t options = option::dontCare;
    std::uint32_t sdu = defaultSdu;
    std::uint32_t tdu = defaultTdu;
    std::uint16_t transportCharacteristics = 0;
    std::uint8_t naFlags0 = naflag::noServices;
    std::uint8_t naFlags1 = naflag::noServices;
    std::uint32_t connectFlags2 = 0;
    std::string connectData; // "(DESCRIPTION=...)"
};

// Connect data longer than this travels in a DATA packet after the CONNECT.
constexpr std::size_t maximumInlineConnectData = 230;

// The CONNECT packet and, for long connect data, the DATA packet that
// follows it. The 16-bit SDU and TDU fields hold min(value, 65535); the
// 32-bit ones the values themselves.
std::vector<Bytes> buildConnect(const ConnectRequest &request, std::uint8_t headerFlags = 0);

struct ReceivedConnect
{
    ConnectRequest request;
    std::uint8_t headerFlags = 0;
    // The connect data was too long for the CONNECT: it is the payload of
    // the DATA packet that follows (parseData), and request.connectData
    // is empty until then.
    bool dataFollows = false;
    std::uint16_t connectDataLength = 0;
};
ReceivedConnect parseConnect(ByteView packet);

// ACCEPT: what the server grants. Sent with 2-byte lengths whatever the version.
struct AcceptReply
{
    std::uint16_t version = ourVersion;
    std::uint16_t options = option::dontCare;
    std::uint32_t sdu = defaultSdu;
    std::uint32_t tdu = defaultTdu;
    std::uint8_t naFlags0 = naflag::noServices;
    std::uint8_t naFlags1 = naflag::noServices;
    std::uint8_t compressionFlags = 0;
    std::uint32_t flags2 = 0; // acceptflag, from version 318
};
Bytes buildAccept(const AcceptReply &reply);
// Throws also when the SDU or TDU is outside the limits for its version.
AcceptReply parseAccept(ByteView packet);
// True when the server wants no network authentication exchange after the ACCEPT.
bool acceptSkipsNetworkAuthentication(const AcceptReply &reply);

// REFUSE: reasons and a text like "(DESCRIPTION=(ERR=12514)(VSNNUM=...)...)".
struct Refusal
{
    std::uint8_t userReason = 0;
    std::uint8_t systemReason = 0;
    std::string data;
    bool dataFollows = false; // in the DATA packet that follows
};
Bytes buildRefuse(const Refusal &refusal);
Refusal parseRefuse(ByteView packet);
// The number in the refusal data's "(ERR=n)", 0 when there is none.
int refusalErrorCode(std::string_view data);

// REDIRECT: where to connect instead. With the header flag
// redirectCarriesConnectData the data is "address\0connect data",
// otherwise only the address, and the client sends its own connect data again.
struct Redirect
{
    std::uint8_t headerFlags = 0;
    std::string data;
    bool dataFollows = false; // in the DATA packet that follows
};
Bytes buildRedirect(std::string_view address, std::string_view connectData);
Redirect parseRedirect(ByteView packet);
struct RedirectTarget
{
    std::string address;
    std::string connectData; // empty: send the original connect data
};
RedirectTarget redirectTarget(const Redirect &redirect);

// RESEND: the header alone; the client sends its CONNECT again.
Bytes buildResend(std::uint8_t headerFlags = 0);

// DATA: 2-byte data flags, then the payload (TTC messages or connect data).
Bytes buildData(ByteView payload, std::uint16_t dataFlags, LengthWidth width);
struct DataView
{
    std::uint16_t dataFlags = 0;
    ByteView payload;
};
DataView parseData(ByteView packet, LengthWidth width);

// MARKER: break, reset or interrupt.
struct Marker
{
    MarkerType type = MarkerType::OneByte;
    std::uint8_t data = 0;
};
Bytes buildMarker(const Marker &marker, LengthWidth width);
Marker parseMarker(ByteView packet, LengthWidth width);

// CONTROL: a command (2 bytes) and its data; an error command (8) carries
// three 4-byte numbers, the second the error (12572: a Connection Manager
// shuts down; 12573: a message for the client follows).
struct Control
{
    std::uint16_t command = 0;
    std::uint32_t error = 0; // of an error command; 0 otherwise
};
constexpr std::uint16_t controlErrorCommand = 8;
Bytes buildControl(const Control &control, LengthWidth width);
Control parseControl(ByteView packet, LengthWidth width);

} // namespace thinwire::ns
