// Builds outgoing protocol bytes: fixed big-endian integers as the NS packet
// layouts use them, and TTC's own forms inside DATA packets: variable-length
// integers (a length byte, then that many big-endian bytes; the top bit of
// the length byte marks a negative signed value), length-prefixed byte
// strings, chunked when longer than 252 bytes, and logon's key/value pairs.
// Threads: one owner at a time.
#pragma once

#include "Bytes.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace thinwire {

class ByteWriter
{
public:
    // Fixed widths, big-endian.
    void putU8(std::uint8_t value);
    void putU16(std::uint16_t value);
    void putU32(std::uint32_t value);
    void putU64(std::uint64_t value);
    void putBytes(ByteView bytes);
    void putText(std::string_view text) { putBytes(viewOf(text)); }
    void putZeros(std::size_t count);

    // TTC's variable-length integers (UB2, UB4, UB8 and their signed forms);
    // UB1 is a plain byte, putU8. The shortest of 0, 1, 2, 4 or 8 value bytes.
    void putUb2(std::uint16_t value) { putUb8(value); }
    void putUb4(std::uint32_t value) { putUb8(value); }
    void putUb8(std::uint64_t value);
    void putSb2(std::int16_t value) { putSb8(value); }
    void putSb4(std::int32_t value) { putSb8(value); }
    void putSb8(std::int64_t value);

    // A byte string with its length in front: one length byte up to 252
    // bytes; above that 0xFE, then chunks each with a UB4 length, then a UB4
    // zero. An empty string is the single byte 0.
    void putBytesWithLength(ByteView bytes);
    void putTextWithLength(std::string_view text) { putBytesWithLength(viewOf(text)); }
    // The NULL value: the length byte 0xFF and nothing after it.
    void putNull();

    // One key/value pair as logon sends and answers them: UB4 key length, the
    // key with its length, UB4 value length, the value with its length unless
    // it is empty, UB4 flags.
    void putKeyValue(std::string_view key, std::string_view value, std::uint32_t flags = 0);

    // Overwrites bytes already written, for lengths known only at the end.
    void patchU16(std::size_t position, std::uint16_t value);
    void patchU32(std::size_t position, std::uint32_t value);

    std::size_t size() const { return m_bytes.size(); }
    const Bytes &bytes() const { return m_bytes; }
    Bytes take() { return std::move(m_bytes); }

private:
    void putUnsigned(std::uint64_t value, std::size_t width);

    Bytes m_bytes;
};

} // namespace thinwire
