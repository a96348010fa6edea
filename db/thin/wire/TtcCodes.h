// The numbers TTC messages start with: the message type, the function code
// of a call, the field versions that decide which optional fields a
// message carries, and the type numbers a describe gives. The session and the stand-in server both speak by them.
// Threads: any.
#pragma once

#include <cstdint>

namespace thinwire::ttc {

// Message types.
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

// Function codes of a function message (and of piggybacks).
namespace function {
constexpr std::uint8_t reexecute = 4;
constexpr std::uint8_t fetch = 5;
constexpr std::uint8_t logoff = 9;
constexpr std::uint8_t commit = 14;
constexpr std::uint8_t rollback = 15;
constexpr std::uint8_t reexecuteAndFetch = 78;
constexpr std::uint8_t execute = 94;
constexpr std::uint8_t closeCursors = 105;
constexpr std::uint8_t authPhaseTwo = 115;
constexpr std::uint8_t authPhaseOne = 118;
constexpr std::uint8_t cancelCursors = 120;
constexpr std::uint8_t ping = 147;
} // namespace function

// What a server piggyback message (type serverPiggyback) carries: the
// opcode after its type.
namespace serverpiggyback {
constexpr std::uint8_t queryCacheInvalidation = 1;
constexpr std::uint8_t osProcessId = 2;
constexpr std::uint8_t traceEvent = 3;
constexpr std::uint8_t sessionStateReturned = 4;
constexpr std::uint8_t attributesInSync = 5;
constexpr std::uint8_t logicalTransactionId = 7;
constexpr std::uint8_t replayContext = 8;
constexpr std::uint8_t extendedSync = 9;
constexpr std::uint8_t sessionSignature = 10;
} // namespace serverpiggyback

// Field versions: from these on, messages carry the fields added in that release.
namespace fieldversion {
constexpr std::uint8_t v12_1 = 7;
constexpr std::uint8_t v12_2 = 8;
constexpr std::uint8_t v12_2_ext1 = 9;
constexpr std::uint8_t v18_1_ext1 = 11;
constexpr std::uint8_t v20_1 = 14;
constexpr std::uint8_t v23_1 = 17;
constexpr std::uint8_t v23_1_ext1 = 18;
constexpr std::uint8_t v23_1_ext3 = 20;
constexpr std::uint8_t v23_4 = 24;
} // namespace fieldversion

// Oracle's internal type numbers, as a column's describe carries them.
namespace oracletype {
constexpr std::uint8_t varchar = 1; // VARCHAR2 and NVARCHAR2
constexpr std::uint8_t number = 2;
constexpr std::uint8_t date = 12;
constexpr std::uint8_t raw = 23;
constexpr std::uint8_t character = 96; // CHAR and NCHAR
constexpr std::uint8_t binaryFloat = 100;
constexpr std::uint8_t binaryDouble = 101;
constexpr std::uint8_t timestamp = 180;
} // namespace oracletype

} // namespace thinwire::ttc
