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

#include <cstdint>

namespace ttc {

// TTC message types.
namespace message {
constexpr std::uint8_t protocol = 1;
constexpr std::uint8_t dataTypes = 2;
constexpr std::uint8_t function = 3;
constexpr std::uint8_t error = 4;
constexpr std::uint8_t rowHeader = 6;
constexpr std::uint8_t rowData = 7;
constexpr std::uint8_t parameter = 8;
constexpr std::uint8_t status = 9;
constexpr std::uint8_t ioVector = 11;
constexpr std::uint8_t warning = 15;
constexpr std::uint8_t describeInfo = 16;
constexpr std::uint8_t piggyback = 17;
constexpr std::uint8_t bitVector = 21;
constexpr std::uint8_t serverPiggyback = 23;
constexpr std::uint8_t endOfRequest = 29;
} // namespace message

// Function codes of message::function (and of piggybacks).
namespace function {
constexpr std::uint8_t fetch = 5;
constexpr std::uint8_t logoff = 9;
constexpr std::uint8_t execute = 94;
constexpr std::uint8_t closeCursors = 105;
constexpr std::uint8_t authPhaseTwo = 115;
constexpr std::uint8_t authPhaseOne = 118;
} // namespace function

// Field versions: from these on, messages carry the fields added in that release.
namespace fieldversion {
constexpr std::uint8_t v12_2 = 8;
constexpr std::uint8_t v12_2_ext1 = 9;
constexpr std::uint8_t v18_1_ext1 = 11;
constexpr std::uint8_t v20_1 = 14;
constexpr std::uint8_t v23_1 = 17;
constexpr std::uint8_t v23_1_ext1 = 18;
constexpr std::uint8_t v23_1_ext3 = 20;
constexpr std::uint8_t v23_4 = 24;
constexpr std::uint8_t ours = v23_4;
} // namespace fieldversion

// Index of the field version in the compile-time capabilities.
constexpr std::size_t fieldVersionIndex = 7;

// Character sets: UTF-8 for CHAR/VARCHAR2, UTF-16 (big-endian on the wire)
// for NCHAR/NVARCHAR2.
constexpr std::uint16_t utf8CharacterSet = 873;
constexpr std::uint16_t utf16CharacterSet = 2000;

// The body of the protocol message.
thinwire::Bytes protocolRequest();

// What the server's protocol message settled.
struct Negotiated
{
    std::uint8_t fieldVersion = fieldversion::ours;
    bool endOfRequest = false; // responses end with an end-of-request message
    bool timeZone = true;      // the server takes the client's time zone in the data-type message
    std::uint32_t maxStringSize = 4000;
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
