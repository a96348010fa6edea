// The TTC messages the server answers with, written into one response's
// bytes. Worker thread of the connection.
#pragma once

#include "TtcOut.h"
#include "ClientMessages.h"
#include "NetFaults.h"
#include "ResultTable.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace standin {

// The highest field version this server speaks: 23ai's (23.4) message
// layouts, with the describe's domain, annotation and vector fields and the
// requests' pipelining token.
constexpr std::uint8_t serverFieldVersion = ttc::fieldversion::v23_4;

// The answer to the protocol message: banner, character sets and
// capabilities, offering the faults' field version (serverFieldVersion at
// most) and naming their character sets.
void writeProtocolReply(TtcOut &out, const NetFaults &faults);
// The database time zone when the client sent its own, then the data types
// the client listed, acknowledged as they are.
void writeDataTypesReply(TtcOut &out, const DataTypesRequest &request);

// Logon's answer values, each with its flags.
struct ReturnValue {
    std::string key;
    std::string value;
    std::uint32_t flags = 0;
};
void writeReturnValues(TtcOut &out, const std::vector<ReturnValue> &values);

// A warning that does not fail the call (ORA-28002 at logon).
void writeWarning(TtcOut &out, int code);

// The message that ends every answer: 0 for success, else the ORA code and
// its text. rowCount counts the rows of the cursor delivered so far; from
// field version 20.1 on, two fields follow it.
struct CallEnd {
    int code = 0;
    std::uint32_t cursorId = 0;
    std::uint64_t rowCount = 0;
};
void writeCallEnd(TtcOut &out, const CallEnd &end, std::uint8_t fieldVersion);
// The message that ends a whole answer, after its error or status message,
// for a client that took the ACCEPT's offer of it.
void writeEndOfRequest(TtcOut &out);
// The status message, which ends an answer as the error message does: what
// real servers answer a commit, a rollback, a ping or a logoff with.
void writeStatus(TtcOut &out);
// The piggybacks a real server sends ahead of a call's end, those of the
// kinds in `kinds` (NetFaults::Piggyback bits), in that order.
void writeServerPiggybacks(TtcOut &out, unsigned kinds);

// `firstColumnType`, when not 0, is the type number the first column is
// described with, in place of its own; text columns name `charset`.
void writeDescribeInfo(TtcOut &out, const std::vector<ColumnDescription> &columns,
                       std::uint8_t fieldVersion, std::uint8_t firstColumnType, std::uint16_t charset);
// How an answer's rows are written (NetFaults.h: bitVectors, longValues).
struct RowForm {
    bool bitVectors = false;  // cells equal to the row before's left out
    bool vectorInHeader = false; // an answer's first row's vector in its row header
    bool chunkedText = false; // text in the long form
};
// Rows [first, last) of `table`, after one row header. With bit vectors,
// the row before `first` is the last one the client holds; when `first`
// repeats cells of it, the answer starts with the bit vector instead, or
// with the row header that carries it.
void writeRows(TtcOut &out, const ResultTable &table, std::size_t first, std::size_t last,
               const RowForm &form);

} // namespace standin
