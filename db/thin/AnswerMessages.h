// What every TTC answer may carry besides the call's own messages: the
// error message that ends a call (its status, cursor, row count and error),
// the status message, warnings, the server's piggybacks, and key/value
// pairs. Each reader starts after the message's type byte and throws
// WireError (WireCutShort when the bytes end inside it).
// Threads: any; plain functions.
#pragma once

#include "ByteReader.h"

#include <QString>
#include <cstdint>

// How a response ended: the server's error (0: none), and what the error
// message says of the cursor and the rows.
struct CallOutcome
{
    std::uint32_t errorNumber = 0;
    QString errorText; // "ORA-nnnnn: ..." as the server sent it
    std::uint16_t cursorId = 0;
    std::uint64_t rowCount = 0; // rows the cursor has brought in all
    std::uint16_t warningNumber = 0;
    QString warningText;
};

// The error message (ttc::message::error) that ends a call, for a server
// speaking `fieldVersion`, into `outcome`.
void readErrorInfo(thinwire::ByteReader &reader, std::uint8_t fieldVersion, CallOutcome &outcome);
// The status message (ttc::message::status): nothing the session keeps.
void readStatus(thinwire::ByteReader &reader);
// A warning (ttc::message::warning), into `outcome`.
void readWarning(thinwire::ByteReader &reader, CallOutcome &outcome);
// What the server adds to a response of its own accord
// (ttc::message::serverPiggyback): nothing of it matters to the views, but
// each must be read past; an opcode not known is a malformed answer.
void skipServerPiggyback(thinwire::ByteReader &reader);
// Reads past `count` key/value pairs as responses carry them (session
// state, return parameters): each a UB2-counted key and value, then a UB2.
void skipKeywordPairs(thinwire::ByteReader &reader, std::uint32_t count);
