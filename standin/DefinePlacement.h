// Conversion of a column's values into a caller's define buffer, as the
// client converts them: which target types a column allows, and one value
// written into row `row` of the buffers.
#pragma once

#include "Handles.h"
#include "ResultTable.h"

#include <cstddef>
#include <string>

namespace standin {

// Raises ORA-00932 when the column cannot go to the define's type or size,
// ORA-01010 when the define has no buffer.
void checkDefine(const ColumnDescription &column, const DefineTarget &define);

// For a SQLT_TIMESTAMP define: the descriptor address that row `row` of the
// buffer holds, for the caller to resolve.
const void *timestampDescriptorAt(const DefineTarget &define, std::size_t row);

enum class Placement { Whole, Truncated, Null };

// Writes the cell into row `row` of the define's buffers and reports what it
// did. A value that does not fit is cut to the buffer (ORA-01406 code in the
// return codes); a NULL leaves the value bytes untouched. Raises ORA-01455
// when a number overflows an integer buffer. `scratch` holds converted text.
// A SQLT_TIMESTAMP value goes into `timestamp`, the row's resolved descriptor.
Placement placeCell(const ColumnDescription &column, const Cell &cell, const DefineTarget &define,
                    std::size_t row, std::string &scratch, DateTime *timestamp);

} // namespace standin
