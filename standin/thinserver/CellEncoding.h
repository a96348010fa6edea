// A cell of the sample database in the form a server sends it in a row:
// the value's bytes with their length, or NULL. With `chunkedText` a text
// value takes the long form real servers use past 252 bytes, in chunks of
// a few bytes, so that a chunk's length and its bytes fall in separate packets.
#pragma once

#include "TtcOut.h"
#include "ResultTable.h"

namespace standin {

void writeCell(TtcOut &out, const ColumnDescription &column, const Cell &cell, bool chunkedText = false);

} // namespace standin
