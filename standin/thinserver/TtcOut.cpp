/*
 * Appends every form to one byte buffer: putVariable builds on putFixed, and the long form writes
 * each chunk's length through the variable form, so all integers after the mark byte share one
 * encoding. patchU16 overwrites bytes already written.
 */
#include "TtcOut.h"

#include <algorithm>
#include <stdexcept>

namespace standin {
namespace {

constexpr std::uint8_t negativeBit = 0x80;
constexpr std::size_t longestShortForm = 252;
constexpr std::uint8_t longFormMark = 0xFE;
// Chunks of the long form: what servers use for long values, or a few bytes
// so that a chunk's length and its bytes fall in separate packets.
constexpr std::size_t serverChunk = 32767;
constexpr std::size_t tinyChunk = 5;

} // namespace

void TtcOut::putFixed(std::uint64_t value, int width)
{
    for (int shift = 8 * (width - 1); shift >= 0; shift -= 8)
        m_bytes.push_back(std::uint8_t(value >> shift));
}

void TtcOut::putVariable(std::uint64_t magnitude, bool negative)
{
    // Zero writes only the count byte 0; 300 gives width 2, bytes 02 01 2C; 70000 falls through to
    // width 4.
    const int width = magnitude == 0 ? 0 : magnitude < 0x100 ? 1 : magnitude < 0x10000 ? 2 : magnitude >> 32 == 0 ? 4 : 8;
    putU8(std::uint8_t(width | (negative ? negativeBit : 0)));
    putFixed(magnitude, width);
}

void TtcOut::putSb2(std::int16_t value)
{
    // Widening to int lets -32768 be negated without overflowing int16, giving 32768 and the sign
    // bit.
    const int wide = value;
    putVariable(std::uint64_t(wide < 0 ? -wide : wide), wide < 0);
}

void TtcOut::putBytesWithLength(thinwire::ByteView bytes, bool chunked)
{
    if (!chunked && bytes.size() <= longestShortForm) {
        putU8(std::uint8_t(bytes.size()));
        putBytes(bytes);
        return;
    }
    const std::size_t chunk = chunked ? tinyChunk : serverChunk;
    putU8(longFormMark);
    // Twelve chunked bytes give FE, then lengths 5, 5, 2 with their pieces, then UB4 0; empty
    // chunked input gives FE, 0.
    for (std::size_t start = 0; start < bytes.size(); start += chunk) {
        const thinwire::ByteView piece = bytes.subspan(start, std::min(chunk, bytes.size() - start));
        putUb4(std::uint32_t(piece.size()));
        putBytes(piece);
    }
    putUb4(0);
}

void TtcOut::putKeyValue(std::string_view key, std::string_view value, std::uint32_t flags)
{
    putUb4(std::uint32_t(key.size()));
    putTextWithLength(key);
    putUb4(std::uint32_t(value.size()));
    // An empty value writes only its UB4 length 0.
    if (!value.empty())
        putTextWithLength(value);
    putUb4(flags);
}

void TtcOut::patchU16(std::size_t position, std::uint16_t value)
{
    // Checked before writing, so a throw leaves the buffer unchanged.
    if (position + 2 > m_bytes.size())
        throw std::out_of_range("TtcOut::patchU16 past the end");
    m_bytes[position] = std::uint8_t(value >> 8);
    m_bytes[position + 1] = std::uint8_t(value);
}

} // namespace standin
