// Runs one SELECT over Oracle Net: an execute that parses, describes and
// brings the first array of rows, then fetches of the same size until the
// server says no rows are left (ORA-01403), into the same result store as
// the client-library path. The cursor is not closed by a call of its own:
// its number rides on the session's next call (see ThinSession).
// Threads: the worker's.
#pragma once

#include "QueryResult.h"
#include "TtcCapabilities.h"
#include "TtcExchange.h"

#include <QByteArray>
#include <functional>
#include <vector>

// Rows a round trip brings, as many as the client-library path's array.
constexpr std::uint32_t thinFetchArraySize = 100;

// Sends `statement` byte for byte and returns its whole result. Cursors to
// close (`cursorsToClose`) ride on the execute and are emptied; the
// statement's own cursor is added once it is done with, on every way out.
// `cancelled` is asked after the execute and before every fetch; when it
// says so the run ends with ORA-01013. The answers are read as `negotiated`
// says. Throws Failure, or WireError on an answer that breaks the protocol.
QueryResult runThinQuery(TtcExchange &exchange, const ttc::Negotiated &negotiated,
                         std::vector<std::uint32_t> &cursorsToClose, const QByteArray &statement,
                         const std::function<bool()> &cancelled);

// Adds a piggybacked close of `cursors` to `writer`, and empties the list.
void closeCursorsOn(TtcExchange &exchange, thinwire::ByteWriter &writer, std::vector<std::uint32_t> &cursors);
