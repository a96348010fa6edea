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
#include <algorithm>
#include <variant>

namespace standin {
namespace {

constexpr std::uint8_t nullMark = 0xFF;
constexpr std::uint8_t longFormMark = 0xFE;
constexpr std::size_t longestShortForm = 252;
// Chunks of the long form: what real servers use for a long value, or a few
// bytes when asked, so that a chunk's length and its bytes fall in separate
// packets.
constexpr std::size_t serverChunk = 32767;
constexpr std::size_t tinyChunk = 5;

// A chunk's length as TTC's variable-length integer: the count of value
// bytes (0, 1, 2 or 4), then the value big-endian.
void putChunkLength(thinwire::ByteWriter &out, std::size_t length)
{
    const std::uint8_t width = length == 0 ? 0 : length <= 0xFF ? 1 : length <= 0xFFFF ? 2 : 4;
    out.putU8(width);
    for (int shift = 8 * (width - 1); shift >= 0; shift -= 8)
        out.putU8(std::uint8_t(length >> shift));
}

// One length byte and the bytes; past 252 bytes, or in chunks when asked,
// the long form: its mark, each chunk after its length, a zero length.
void putValue(thinwire::ByteWriter &out, thinwire::ByteView bytes, bool chunked)
{
    if (bytes.size() <= longestShortForm && !chunked) {
        out.putU8(std::uint8_t(bytes.size()));
        out.putBytes(bytes);
        return;
    }
    const std::size_t chunk = chunked ? tinyChunk : serverChunk;
    out.putU8(longFormMark);
    for (std::size_t start = 0; start < bytes.size(); start += chunk) {
        const thinwire::ByteView piece = bytes.subspan(start, std::min(chunk, bytes.size() - start));
        putChunkLength(out, piece.size());
        out.putBytes(piece);
    }
    putChunkLength(out, 0);
}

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

void writeCell(thinwire::ByteWriter &out, const ColumnDescription &column, const Cell &cell, bool chunkedText)
{
    if (const auto *text = std::get_if<std::string>(&cell)) {
        if (text->empty())
            out.putU8(nullMark);
        else if (column.kind == ColumnKind::Number)
            putValue(out, thinwire::encodeNumber(*text), false);
        else
            putValue(out, thinwire::viewOf(*text), chunkedText);
    } else if (const auto *when = std::get_if<DateTime>(&cell)) {
        putValue(out, dateBytes(*when, column.kind == ColumnKind::Timestamp), false);
    } else if (const auto *value = std::get_if<double>(&cell)) {
        putValue(out, doubleBytes(*value), false);
    } else {
        out.putU8(nullMark);
    }
}

} // namespace standin
