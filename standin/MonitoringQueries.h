// The results of the four dictionary queries of the monitor, computed from
// the sample database the way the server would: joins, grouping, ROUND(x, 2)
// and ORDER BY, with the column names and types it would describe.
#pragma once

#include "ResultTable.h"
#include "SampleDatabase.h"

#include <vector>

namespace standin {

// Space per data file of each tablespace, largest file first.
ResultTable tablespaceSpace();
// v$datafile: name, size, status, largest first.
ResultTable dataFileSizes();
// Sessions counted by program, most first; the NULL program counts 0.
ResultTable sessionsByProgram(const std::vector<Session> &sessions);
// Every session ordered by OS user, NULL last.
ResultTable sessionsByUser(std::vector<Session> sessions);

} // namespace standin
