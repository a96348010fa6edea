// The server's own writers of the value forms, from the protocol's facts and
// apart from the client's decoders, so that a form both misread shows up
// against the real thin clients, which read every cell of these answers in
// tests/standin. NUMBER alone keeps the wire library's encoder, the one the
// whole project shares; the real clients' reading of the sample database's
// numbers is its check. The sample database holds NUMBER as decimal text,
// DATE and TIMESTAMP as fields, BINARY_DOUBLE as a double.
#include "CellEncoding.h"

#include "NumberCodec.h"

#include <bit>
#include <variant>

namespace standin {
namespace {

// DATE: century and year of century each plus 100, month, day, then hour,
// minute and second each plus 1. TIMESTAMP adds the nanoseconds as four
// big-endian bytes, left out when they are zero (7 bytes, as servers send).
thinwire::Bytes dateBytes(const DateTime &when, bool withFraction)
{
    thinwire::Bytes bytes{std::uint8_t(when.year / 100 + 100), std::uint8_t(when.year % 100 + 100),
                          std::uint8_t(when.month),           std::uint8_t(when.day),
                          std::uint8_t(when.hour + 1),         std::uint8_t(when.minute + 1),
                          std::uint8_t(when.second + 1)};
    const std::uint32_t nanoseconds = std::uint32_t(when.microsecond) * 1000;
    if (withFraction && nanoseconds != 0)
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(std::uint8_t(nanoseconds >> shift));
    return bytes;
}

// BINARY_DOUBLE: the IEEE 754 bits big-endian, the sign bit set for a
// positive value and every bit inverted for a negative one, so that the
// bytes sort as the numbers do.
thinwire::Bytes doubleBytes(double value)
{
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    const std::uint64_t sortable = (bits >> 63) == 0 ? bits | (std::uint64_t(1) << 63) : ~bits;
    thinwire::Bytes bytes;
    for (int shift = 56; shift >= 0; shift -= 8)
        bytes.push_back(std::uint8_t(sortable >> shift));
    return bytes;
}

} // namespace

void writeCell(TtcOut &out, const ColumnDescription &column, const Cell &cell, bool chunkedText)
{
    if (const auto *text = std::get_if<std::string>(&cell)) {
        if (text->empty())
            out.putNull();
        else if (column.kind == ColumnKind::Number)
            out.putBytesWithLength(thinwire::encodeNumber(*text));
        else
            out.putBytesWithLength(thinwire::viewOf(*text), chunkedText);
    } else if (const auto *when = std::get_if<DateTime>(&cell)) {
        out.putBytesWithLength(dateBytes(*when, column.kind == ColumnKind::Timestamp));
    } else if (const auto *value = std::get_if<double>(&cell)) {
        out.putBytesWithLength(doubleBytes(*value));
    } else {
        out.putNull();
    }
}

} // namespace standin
