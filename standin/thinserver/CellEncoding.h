// A cell of the sample database in the form a server sends it in a row:
// the value's bytes with their length, or NULL.
#pragma once

#include "ByteWriter.h"
#include "ResultTable.h"

namespace standin {

void writeCell(thinwire::ByteWriter &out, const ColumnDescription &column, const Cell &cell);

} // namespace standin
