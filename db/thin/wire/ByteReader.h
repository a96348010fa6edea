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

    // Fixed widths, big-endian.
    std::uint8_t takeU8();
    std::uint16_t takeU16();
    std::uint32_t takeU32();
    std::uint64_t takeU64();
    ByteView takeBytes(std::size_t count);
    void skip(std::size_t count);

    // TTC's variable-length integers; any width up to the form's own (1 to
    // 2, 4 or 8 value bytes) is read, a wider one or a negative unsigned
    // value throws.
    std::uint16_t takeUb2();
    std::uint32_t takeUb4();
    std::uint64_t takeUb8();
    std::int16_t takeSb2();
    std::int32_t takeSb4();
    std::int64_t takeSb8();

    // A length-prefixed byte string, short or chunked (see ByteWriter).
    // nullopt for the NULL length 0xFF and for length 0: the protocol does
    // not tell an empty value from NULL. The length byte 0xFD throws.
    std::optional<Bytes> takeBytesWithLength();

    // One logon key/value pair (see ByteWriter::putKeyValue).
    KeyValue takeKeyValue();

    std::size_t position() const { return m_position; }
    std::size_t remaining() const { return m_bytes.size() - m_position; }
    bool atEnd() const { return remaining() == 0; }

private:
    std::uint64_t takeUnsigned(std::size_t width, const char *what);
    // The magnitude and sign of a variable-length integer of at most `maxWidth` bytes.
    std::uint64_t takeVariable(std::size_t maxWidth, bool allowNegative, bool &negative, const char *what);
    void require(std::size_t count, const char *what) const;

    ByteView m_bytes;
    std::size_t m_position = 0;
};

} // namespace thinwire
