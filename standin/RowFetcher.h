// Hands the rows of an executed statement to its defines, a batch per call,
// as OCIStmtFetch2 (and an execute with a row count) does.
#pragma once

#include "Call.h"
#include "Handles.h"

namespace standin {

// Whether every column of the executed statement has a define.
bool hasAllDefines(const StmtHandle &stmt);

// One round trip's rows: the server sends `asked` rows, or what is left, and
// says the result is done only when fewer than `asked` were left.
void receiveRows(StmtHandle &stmt, std::size_t asked);

// Places up to `nrows` rows. OCI_SUCCESS for a full batch (OCI_SUCCESS_WITH_INFO
// with ORA-24345 when a value was cut and its indicator caught it),
// OCI_NO_DATA with ORA-01403 for a short one; ROWS_FETCHED tells how many.
// Rows the client already holds (prefetched) cost no round trip; otherwise
// one round trip asks for the missing rows plus the prefetch count, as the
// client does, and is counted in fetchRoundTrips.
oci::sword fetchRows(Call &call, StmtHandle &stmt, oci::ub4 nrows);

} // namespace standin
