/*
 * Converts DateTimeFields to and from Oracle's 7- and 11-byte date forms. Both directions run the
 * same range checks in checkFields, so anything encoded decodes back. Decoding also rejects year
 * bytes whose century and year of century disagree in sign.
 */
#include "DateTimeCodec.h"

#include "WireError.h"

#include <string>

namespace thinwire {
namespace {

constexpr std::size_t dateLength = 7;
constexpr std::size_t timestampLength = 11;
constexpr std::uint32_t nanosecondsPerSecond = 1000000000;

// The range test is made by the caller, on the field's own type. The int argument only feeds the
// message, which is why the nanosecond is cast.
void check(bool valid, const char *field, int value)
{
    if (!valid)
        throw WireError(std::string("date with ") + field + " " + std::to_string(value));
}

void checkFields(const DateTimeFields &f)
{
    check(f.year >= -4712 && f.year <= 9999 && f.year != 0, "year", f.year);
    check(f.month >= 1 && f.month <= 12, "month", f.month);
    // The day is checked only against 31, not against the length of its month.
    check(f.day >= 1 && f.day <= 31, "day", f.day);
    check(f.hour >= 0 && f.hour <= 23, "hour", f.hour);
    check(f.minute >= 0 && f.minute <= 59, "minute", f.minute);
    check(f.second >= 0 && f.second <= 59, "second", f.second);
    check(f.nanosecond < nanosecondsPerSecond, "nanosecond", static_cast<int>(f.nanosecond));
}

// C++ division truncates toward zero, which gives the signed century and
// year of century the format keeps before 1 AD.
Bytes encodeFields(const DateTimeFields &f, bool withFraction)
{
    checkFields(f);
    // For example, 2024 gives 120 and 124. -4712 gives 53 and 88, because -4712 / 100 is -47 and
    // -4712 % 100 is -12.
    Bytes bytes{static_cast<std::uint8_t>(100 + f.year / 100),
                static_cast<std::uint8_t>(100 + f.year % 100),
                static_cast<std::uint8_t>(f.month),
                static_cast<std::uint8_t>(f.day),
                static_cast<std::uint8_t>(f.hour + 1),
                static_cast<std::uint8_t>(f.minute + 1),
                static_cast<std::uint8_t>(f.second + 1)};
    if (withFraction) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<std::uint8_t>(f.nanosecond >> shift));
    }
    return bytes;
}

} // namespace

DateTimeFields decodeDateTime(ByteView bytes)
{
    if (bytes.size() != dateLength && bytes.size() != timestampLength)
        throw WireError("date of " + std::to_string(bytes.size()) + " bytes");
    DateTimeFields f;
    // For example, the bytes 53, 88 give (53 - 100) * 100 + (88 - 100) = -4712, the inverse of
    // encodeFields.
    f.year = (bytes[0] - 100) * 100 + (bytes[1] - 100);
    f.month = bytes[2];
    f.day = bytes[3];
    f.hour = bytes[4] - 1;
    f.minute = bytes[5] - 1;
    f.second = bytes[6] - 1;
    if (bytes.size() == timestampLength)
        f.nanosecond = static_cast<std::uint32_t>(bytes[7]) << 24 | static_cast<std::uint32_t>(bytes[8]) << 16
            | static_cast<std::uint32_t>(bytes[9]) << 8 | bytes[10];
    // A year of century must agree in sign with its century: 100 + 5 and 99
    // (a year "-95") is no date.
    const bool signsAgree = (bytes[0] >= 100 && bytes[1] >= 100) || (bytes[0] <= 100 && bytes[1] <= 100);
    // A byte outside 1-199 would be a year of century beyond ±99. checkFields cannot see that once
    // it is folded into f.year.
    check(signsAgree && bytes[1] >= 1 && bytes[1] <= 199, "year", f.year);
    checkFields(f);
    return f;
}

Bytes encodeDate(const DateTimeFields &fields)
{
    check(fields.nanosecond == 0, "a DATE's nanosecond", static_cast<int>(fields.nanosecond));
    return encodeFields(fields, false);
}

Bytes encodeTimestamp(const DateTimeFields &fields)
{
    return encodeFields(fields, fields.nanosecond != 0);
}

} // namespace thinwire
