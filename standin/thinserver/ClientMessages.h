// The TTC messages a thin client sends, as the server reads them: one request
// is the bytes of the DATA packets up to the end of its last message. A
// request that does not parse, or holds something this server does not
// serve, throws (WireError from the reader, ProtocolViolation here).
// Worker thread of the connection.
#pragma once

#include "ByteReader.h"
#include "TtcCodes.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace standin {

// The protocol's codes, named once for the server and the program's session.
namespace ttc = thinwire::ttc;

struct ProtocolRequest {
    std::string driverName;
};

struct DataTypesRequest {
    std::uint8_t fieldVersion = 0;
    bool endOfRequest = false; // the client takes answers ended by the end-of-request message
    bool timeZoneSent = false; // the client keeps the extended time zone capability
    // (type, conversion type, representation) as the client lists them.
    std::vector<std::array<std::uint16_t, 3>> types;
};

struct LogonRequest {
    bool phaseTwo = false;
    std::string user;
    std::uint32_t mode = 0;
    std::map<std::string, std::string> values;
};

struct ExecuteRequest {
    std::uint32_t options = 0;
    std::uint32_t cursorId = 0;
    std::optional<std::string> sql; // with the parse option
    std::uint32_t rowsWanted = 0;   // rows to fetch with the execute
};

// Re-executes an open cursor, with rows (function 78) or without (function 4).
struct ReexecuteRequest {
    std::uint32_t cursorId = 0;
    std::uint32_t rowsWanted = 0;
    bool withRows = false;
};

struct FetchRequest {
    std::uint32_t cursorId = 0;
    std::uint32_t rowsWanted = 0;
};

// Logoff, commit, rollback and ping: calls with no arguments.
struct PlainCall {
    std::uint8_t function = 0;
};

using Call = std::variant<LogonRequest, ExecuteRequest, ReexecuteRequest, FetchRequest, PlainCall>;

// A function call and the piggybacked cursor closes sent before it.
struct CallRequest {
    std::uint8_t sequence = 0;
    std::vector<std::uint32_t> cursorsToClose;
    Call call;
};

ProtocolRequest readProtocolRequest(thinwire::ByteReader &reader);
DataTypesRequest readDataTypesRequest(thinwire::ByteReader &reader);
// `expectedSequence` is checked against every function and piggyback header
// in turn; the value after the last is returned in nextSequence.
CallRequest readCallRequest(thinwire::ByteReader &reader, std::uint8_t fieldVersion, std::uint8_t expectedSequence,
                            std::uint8_t &nextSequence);

} // namespace standin
