// BINARY_FLOAT and BINARY_DOUBLE as they travel: the IEEE 754 bytes
// big-endian, with the sign bit set for positive values (and +0) and every
// bit complemented for negative ones (and -0), so that the bytes sort as the
// numbers do. Infinities and NaN pass through this way too.
// Threads: any; pure functions.
#pragma once

#include "Bytes.h"

namespace thinwire {

// The values the client-library path receives from ODPI-C as float and
// double; db/ColumnVariable.cpp writes them as their shortest text.
// Throw WireError unless given exactly 4 or 8 bytes.
float decodeBinaryFloat(ByteView bytes);
double decodeBinaryDouble(ByteView bytes);

Bytes encodeBinaryFloat(float value);
Bytes encodeBinaryDouble(double value);

} // namespace thinwire
