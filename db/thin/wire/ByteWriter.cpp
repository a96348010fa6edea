/*
 * Serialises the wire forms into the growing m_bytes buffer. Fixed widths go through putUnsigned,
 * variable-length integers become a width byte plus the value's shortest big-endian bytes, and
 * byte strings are written short or chunked. The narrower and signed variable forms all funnel
 * into putUb8 and putSb8. The patch methods rewrite bytes already appended, so a caller can write
 * a placeholder length and fill it in once the rest is written.
 */
#include "ByteWriter.h"

#include "TtcLimits.h"

#include <algorithm>
#include <stdexcept>

namespace thinwire {

void ByteWriter::putUnsigned(std::uint64_t value, std::size_t width)
{
    // Writes the most significant byte first. A width of 0 writes nothing, which is how the value
    // 0 travels as the single length byte 0.
    for (std::size_t shift = width * 8; shift > 0; shift -= 8)
        m_bytes.push_back(static_cast<std::uint8_t>(value >> (shift - 8)));
}

void ByteWriter::putU8(std::uint8_t value)
{
    m_bytes.push_back(value);
}

void ByteWriter::putU16(std::uint16_t value)
{
    putUnsigned(value, 2);
}

void ByteWriter::putU32(std::uint32_t value)
{
    putUnsigned(value, 4);
}

void ByteWriter::putU64(std::uint64_t value)
{
    putUnsigned(value, 8);
}

void ByteWriter::putBytes(ByteView bytes)
{
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
}

void ByteWriter::putZeros(std::size_t count)
{
    m_bytes.insert(m_bytes.end(), count, 0);
}

// The widths a variable-length integer takes are 0, 1, 2, 4 and 8: readers
// accept any width, but these are the ones clients and servers write.
static std::size_t variableWidth(std::uint64_t magnitude)
{
    if (magnitude == 0)
        return 0;
    if (magnitude <= 0xFF)
        return 1;
    if (magnitude <= 0xFFFF)
        return 2;
    if (magnitude <= 0xFFFFFFFF)
        return 4;
    return 8;
}

void ByteWriter::putUb8(std::uint64_t value)
{
    const std::size_t width = variableWidth(value);
    putU8(static_cast<std::uint8_t>(width));
    // For example, 300 needs two bytes, so it is written as 02 01 2C.
    putUnsigned(value, width);
}

void ByteWriter::putSb8(std::int64_t value)
{
    // The magnitude of the most negative value still fits in 8 unsigned bytes.
    const std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    const std::size_t width = variableWidth(magnitude);
    // For example, -5 has magnitude 5 and width 1, so it is written as the length byte 1 with the
    // negative bit set, then 05.
    putU8(static_cast<std::uint8_t>(width | (value < 0 ? ttc::negativeLengthBit : 0)));
    putUnsigned(magnitude, width);
}

void ByteWriter::putBytesWithLength(ByteView bytes)
{
    if (bytes.size() <= ttc::maxShortLength) {
        putU8(static_cast<std::uint8_t>(bytes.size()));
        putBytes(bytes);
        return;
    }
    putU8(ttc::longLengthMark);
    // The last chunk is shorter when the size is not a multiple of chunkSize. The UB4 zero after
    // the loop tells the reader the chunks are done.
    for (std::size_t start = 0; start < bytes.size(); start += ttc::chunkSize) {
        const std::size_t length = std::min(ttc::chunkSize, bytes.size() - start);
        putUb4(static_cast<std::uint32_t>(length));
        putBytes(bytes.subspan(start, length));
    }
    putUb4(0);
}

void ByteWriter::putNull()
{
    putU8(ttc::nullLengthMark);
}

void ByteWriter::putKeyValue(std::string_view key, std::string_view value, std::uint32_t flags)
{
    putUb4(static_cast<std::uint32_t>(key.size()));
    putTextWithLength(key);
    putUb4(static_cast<std::uint32_t>(value.size()));
    // An empty value sends its length 0 and no string, which ByteReader::takeKeyValue reads as
    // having no value.
    if (!value.empty())
        putTextWithLength(value);
    putUb4(flags);
}

void ByteWriter::patchU16(std::size_t position, std::uint16_t value)
{
    // The check covers the whole field, so a patch never grows the buffer.
    if (position + 2 > m_bytes.size())
        throw std::out_of_range("ByteWriter::patchU16 past the end");
    m_bytes[position] = static_cast<std::uint8_t>(value >> 8);
    m_bytes[position + 1] = static_cast<std::uint8_t>(value);
}

void ByteWriter::patchU32(std::size_t position, std::uint32_t value)
{
    if (position + 4 > m_bytes.size())
        throw std::out_of_range("ByteWriter::patchU32 past the end");
    for (std::size_t i = 0; i < 4; ++i)
        m_bytes[position + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

} // namespace thinwire
