// Hands the rows of an executed statement to its defines, a batch per call,
// as OCIStmtFetch2 (and an execute with a row count) does.
#pragma once

#include "Call.h"
#include "Handles.h"

namespace standin {

// Whether every column of the executed statement has a define.
bool hasAllDefines(const StmtHandle &stmt);

// Places up to `nrows` rows. OCI_SUCCESS for a full batch (OCI_SUCCESS_WITH_INFO
// with ORA-24345 when a value was cut and its indicator caught it),
// OCI_NO_DATA with ORA-01403 for a short one; ROWS_FETCHED tells how many.
oci::sword fetchRows(Call &call, StmtHandle &stmt, oci::ub4 nrows);

} // namespace standin
