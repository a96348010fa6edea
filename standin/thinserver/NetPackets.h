// The server's side of Oracle Net's session layer, written from the protocol's
// facts and kept apart from the client's codecs (db/thin/wire), so that a
// layout both sides misread shows up against a real client: the packet
// header (2-byte length before version 315 and up to the ACCEPT, 4 bytes
// after), the CONNECT as the server reads it, and the bodies of what the
// server sends. Offsets below count from the packet's first byte.
// Threads: any; plain values and pure functions.
#pragma once

#include "Bytes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace standin::net {

using thinwire::Bytes;
using thinwire::ByteView;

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
constexpr std::uint16_t highestVersion = 319;
constexpr std::uint16_t wideLengthVersion = 315; // 4-byte lengths after the ACCEPT, 32-bit SDU and TDU
constexpr std::uint16_t flagsWordVersion = 318;  // the ACCEPT ends with a 4-byte flags word
constexpr std::uint16_t endOfRequestVersion = 319; // the ACCEPT may offer the end-of-request message
constexpr std::uint32_t smallestSdu = 512;
constexpr std::uint32_t largestNarrowSdu = 65535;
constexpr std::uint32_t largestWideSdu = 2097152;
constexpr std::uint32_t largestTdu = 2097152;

// The NA flags of CONNECT and ACCEPT (bytes 32/33 and 22/23).
constexpr std::uint8_t servicesWanted = 0x01;
constexpr std::uint8_t servicesOffForConnection = 0x04;
constexpr std::uint8_t noServices = 0x08;
constexpr std::uint8_t servicesRequired = 0x10;

// Header flag of a REDIRECT whose data is "address NUL connect data".
constexpr std::uint8_t redirectWithConnectData = 0x02;
// ACCEPT flag (version 319 on): answers may end with the end-of-request
// message, for a client that announces it takes them.
constexpr std::uint32_t acceptHasEndOfRequest = 0x02000000;
// DATA flag of a client that ends the session.
constexpr std::uint16_t dataEndOfFile = 0x0040;
// DATA flag of an answer's last packet under the end-of-request message.
constexpr std::uint16_t dataEndOfResponse = 0x2000;
// The data byte of a one-byte MARKER.
constexpr std::uint8_t markerBreak = 1;
constexpr std::uint8_t markerReset = 2;
constexpr std::uint8_t markerInterrupt = 3;

struct Header {
    std::uint32_t length = 0; // the whole packet, header included
    std::uint8_t type = 0;    // a PacketType, unchecked
    std::uint8_t flags = 0;
};

// The first headerSize bytes of a packet. Nothing is checked here.
Header readHeader(ByteView first8, bool wideLength);
// Header and body, with the length the width allows; throws
// std::length_error for a packet longer than that.
Bytes framePacket(PacketType type, std::uint8_t flags, ByteView body, bool wideLength);

// What a server takes from a CONNECT (always 2-byte lengths): the versions,
// the SDU it asks for (the 32-bit field from version 315 on, when the
// packet holds it) and its connect data, or only that data's length when
// the data comes in a DATA packet of its own.
struct ConnectFields {
    std::uint16_t version = 0;
    std::uint16_t lowestVersion = 0;
    std::uint32_t sdu = 0;
    std::uint16_t dataLength = 0;
    bool dataFollows = false;
    std::string connectData;
};
// Empty `problem` on success, else why the packet is no CONNECT a server takes.
ConnectFields readConnect(ByteView packet, std::string &problem);

struct AcceptFields {
    std::uint16_t version = highestVersion;
    std::uint32_t sdu = 8192;
    std::uint32_t tdu = largestTdu;
    std::uint8_t naFlags0 = servicesOffForConnection;
    std::uint8_t naFlags1 = noServices;
    std::uint32_t flags = 0; // from version 318
};
Bytes acceptBody(const AcceptFields &accept);

// REFUSE: the user's and the system's reason, then the refusal text.
Bytes refuseBody(std::uint8_t userReason, std::uint8_t systemReason, std::string_view text);
// REDIRECT: the 2-byte length of `data`, and `data` unless it comes in a
// DATA packet of its own (`dataFollows`, as listeners send it).
Bytes redirectBody(std::string_view data, bool dataFollows);

// DATA: the 2-byte data flags, then the payload.
Bytes dataBody(ByteView payload, std::uint16_t dataFlags);
struct DataFields {
    std::uint16_t flags = 0;
    ByteView payload;
    bool wellFormed = false; // the body holds the flags
};
DataFields readData(ByteView body);

// MARKER: type 1 (one data byte), a zero, the data byte.
Bytes markerBody(std::uint8_t data);
// The data byte of a MARKER's body; -1 when the body is not one.
int readMarker(ByteView body);

// CONTROL: the error command (8), how the error is told (0), the error and
// the text for the client after its 4-byte length.
Bytes controlErrorBody(std::uint32_t error, std::string_view message);

} // namespace standin::net
