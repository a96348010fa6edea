// Runs one SELECT on a connection and returns its whole result.
// Threads: the connection's, the monitor's worker.
#pragma once

#include "QueryResult.h"

#include <QByteArray>

class DpiConnection;

// Prepares `statement` (sent byte for byte), executes it, describes the select
// list and fetches every row in arrays. Throws Failure on any failure,
// including a value the client had to truncate. Everything is released on
// every path.
QueryResult runQuery(const DpiConnection &connection, const QByteArray &statement);
