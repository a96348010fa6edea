// Reads incoming protocol bytes, the counterpart of ByteWriter. Every read
// checks what is left first and throws WireError, naming what it was reading,
// when the bytes end early or hold a form the protocol does not allow; it
// never reads past its view. The view must outlive the reader.
// The session gathers a whole response's DATA payloads into one buffer
// before reading it: a value may span packets.
// Threads: one owner at a time.
#pragma once

#include "Bytes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace thinwire {

// A logon key/value pair as read.
struct KeyValue
{
    std::string key;
    std::string value;
    std::uint32_t flags = 0;
};

class ByteReader
{
public:
    explicit ByteReader(ByteView bytes) : m_bytes(bytes) {}

    // Fixed widths, big-endian. The short reads a row makes per cell are
    // inline: called out of line, the call cost more than the read.
    std::uint8_t takeU8()
    {
        require(1, "byte");
        return m_bytes[m_position++];
    }
    std::uint16_t takeU16() { return static_cast<std::uint16_t>(takeUnsigned(2, "16-bit integer")); }
    std::uint32_t takeU32() { return static_cast<std::uint32_t>(takeUnsigned(4, "32-bit integer")); }
    std::uint64_t takeU64() { return takeUnsigned(8, "64-bit integer"); }
    ByteView takeBytes(std::size_t count)
    {
        require(count, "byte string");
        const ByteView bytes = m_bytes.subspan(m_position, count);
        m_position += count;
        return bytes;
    }
    void skip(std::size_t count)
    {
        require(count, "skipped bytes");
        m_position += count;
    }

    // TTC's variable-length integers; any width up to the form's own (1 to
    // 2, 4 or 8 value bytes) is read, a wider one or a negative unsigned
    // value throws.
    std::uint16_t takeUb2() { return static_cast<std::uint16_t>(takeVariableUnsigned(2, "UB2")); }
    std::uint32_t takeUb4() { return static_cast<std::uint32_t>(takeVariableUnsigned(4, "UB4")); }
    std::uint64_t takeUb8() { return takeVariableUnsigned(8, "UB8"); }
    std::int16_t takeSb2();
    std::int32_t takeSb4();
    std::int64_t takeSb8();

    // A length-prefixed byte string, short or chunked (see ByteWriter).
    // nullopt for the NULL length 0xFF and for length 0: the protocol does
    // not tell an empty value from NULL. The length byte 0xFD throws.
    std::optional<Bytes> takeBytesWithLength();

    // One logon key/value pair (see ByteWriter::putKeyValue).
    KeyValue takeKeyValue();

    // Whether the next byte is `byte`; false at the end. Nothing is read.
    bool nextIs(std::uint8_t byte) const { return m_position < m_bytes.size() && m_bytes[m_position] == byte; }

    // The bytes not read yet.
    ByteView rest() const { return m_bytes.subspan(m_position); }
    std::size_t position() const { return m_position; }
    std::size_t remaining() const { return m_bytes.size() - m_position; }
    bool atEnd() const { return remaining() == 0; }

private:
    std::uint64_t takeUnsigned(std::size_t width, const char *what)
    {
        require(width, what);
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < width; ++i)
            value = (value << 8) | m_bytes[m_position + i];
        m_position += width;
        return value;
    }
    // A non-negative variable-length integer; its length byte's other forms
    // go to takeVariable.
    std::uint64_t takeVariableUnsigned(std::size_t maxWidth, const char *what)
    {
        const std::uint8_t width = takeU8();
        if (width > maxWidth) [[unlikely]] {
            bool negative = false;
            --m_position;
            return takeVariable(maxWidth, false, negative, what);
        }
        return takeUnsigned(width, what);
    }
    // The magnitude and sign of a variable-length integer of at most `maxWidth` bytes.
    std::uint64_t takeVariable(std::size_t maxWidth, bool allowNegative, bool &negative, const char *what);
    void require(std::size_t count, const char *what) const
    {
        if (count > remaining()) [[unlikely]]
            throwCutShort(count, what);
    }
    [[noreturn]] void throwCutShort(std::size_t count, const char *what) const;

    ByteView m_bytes;
    std::size_t m_position = 0;
};

} // namespace thinwire
