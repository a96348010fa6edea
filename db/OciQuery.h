// Runs one SELECT on a session and returns its whole result.
#pragma once

#include "QueryResult.h"

#include <QByteArray>

class OciSession;

// Prepares `statement` (sent byte for byte), executes it, describes the select
// list and fetches every row in arrays. Throws Failure on any failure,
// including a value the client had to truncate. The statement is released on
// every path.
QueryResult runQuery(const OciSession &session, const QByteArray &statement);
