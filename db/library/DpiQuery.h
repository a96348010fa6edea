// Runs one SELECT on an ODPI-C connection and returns its whole result.
// Threads: the connection's, the monitor's worker.
#pragma once

#include "QueryResult.h"

#include <QByteArray>
#include <functional>

struct dpiConn;
struct dpiContext;

// Prepares `statement` (sent byte for byte), executes it, describes the select
// list and fetches every row in arrays. Throws Failure on any failure,
// including a value the client had to truncate. Everything is released on
// every path.
// `cancelled` is asked after the execute and before every fetch round trip: a
// break that came while no call ran (between the execute and the first
// fetch) would otherwise be lost, and the fetch would run to its end. When it
// says so, the run ends as a break ends a call, with ORA-01013.
QueryResult runQuery(dpiContext *context, dpiConn *connection, const QByteArray &statement,
                     const std::function<bool()> &cancelled = {});
