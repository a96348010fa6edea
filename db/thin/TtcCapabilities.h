// What the thin session tells the server it can do, in the two negotiation
// messages that follow the ACCEPT: the protocol message (TTC type 1) and
// the data-type message (type 2) with its compile-time and run-time
// capability bytes and the table of data types and their representations.
// The server answers with its own capabilities; the lower field version of
// the two decides which optional fields later messages carry.
// Threads: any; plain values and pure functions.
#pragma once

#include "ByteReader.h"
#include "Bytes.h"
#include "TtcCodes.h"

#include <cstdint>

namespace ttc {

// The protocol's codes, named once for the session and the stand-in server.
using namespace thinwire::ttc;

// The field version this session asks for.
constexpr std::uint8_t ourFieldVersion = fieldversion::v23_4;

// Index of the field version in the compile-time capabilities.
constexpr std::size_t fieldVersionIndex = 7;

// Character sets: UTF-8 for CHAR/VARCHAR2, UTF-16 (big-endian on the wire)
// for NCHAR/NVARCHAR2.
constexpr std::uint16_t utf8CharacterSet = 873;
constexpr std::uint16_t utf16CharacterSet = 2000;
// UTF8, the national character set of databases upgraded from before 9i.
constexpr std::uint16_t oldUtf8CharacterSet = 871;

// The body of the protocol message.
thinwire::Bytes protocolRequest();

// What the server's protocol message settled.
struct Negotiated
{
    std::uint8_t fieldVersion = ourFieldVersion;
    bool endOfRequest = false; // responses end with an end-of-request message
    bool timeZone = true;      // the server takes the client's time zone in the data-type message
    std::uint32_t maxStringSize = 4000;
    // NCHAR and NVARCHAR2 values travel in this character set.
    std::uint16_t nationalCharacterSet = utf16CharacterSet;
};

// Reads the server's protocol message (after its type byte): its compile and
// run-time capabilities lower ours; `endOfRequestOffered`: the ACCEPT
// offered the end-of-request message. Throws WireError.
Negotiated readProtocolAnswer(thinwire::ByteReader &reader, bool endOfRequestOffered);

// The body of the data-type message, as `negotiated` allows.
thinwire::Bytes dataTypesRequest(const Negotiated &negotiated);

// Reads the server's data-type message (after its type byte).
void readDataTypesAnswer(thinwire::ByteReader &reader, const Negotiated &negotiated);

} // namespace ttc
