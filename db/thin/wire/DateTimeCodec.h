// Oracle DATE and TIMESTAMP as they travel: century + 100, year of century
// + 100 (both signed before 1 AD: -4712 is 53, 88), month, day, hour + 1,
// minute + 1, second + 1; a TIMESTAMP adds 4 big-endian bytes of
// nanoseconds, and is sent as 7 bytes when they are zero.
// Threads: any; pure functions.
#pragma once

#include "Bytes.h"

#include <cstdint>

namespace thinwire {

// The fields ODPI-C hands the client-library path for a DATE (its
// dpiTimestamp): db/ColumnVariable.cpp writes them as "YYYY-MM-DD HH:MI:SS".
// Years run from -4712 to 9999 without a year 0.
struct DateTimeFields
{
    int year = 1;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    std::uint32_t nanosecond = 0;

    friend bool operator==(const DateTimeFields &, const DateTimeFields &) = default;
};

// 7 bytes (DATE, or a TIMESTAMP without fraction) or 11 (TIMESTAMP). Throws
// WireError on another length or a field out of its range (month 1-12,
// day 1-31, hour 0-23, minute and second 0-59, nanosecond below 10^9).
DateTimeFields decodeDateTime(ByteView bytes);

// 7 bytes; throws on a field out of range or a non-zero fraction.
Bytes encodeDate(const DateTimeFields &fields);
// 11 bytes, or 7 when the nanoseconds are zero; throws on a field out of range.
Bytes encodeTimestamp(const DateTimeFields &fields);

} // namespace thinwire
