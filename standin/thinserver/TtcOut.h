// The server's writer of TTC messages, from the protocol's facts and apart
// from the client's ByteWriter (db/thin/wire), so that a form both sides
// misread shows up against the real thin clients (tests/standin), which read
// everything written here: big-endian fixed integers, TTC's variable-length
// integers (a byte that counts the value bytes, its top bit the sign, then
// the magnitude big-endian in the fewest of 0, 1, 2, 4 or 8 bytes), values
// with their length (a length byte up to 252 bytes, else the long form in
// chunks) and logon's key/value pairs.
// Threads: one owner at a time.
#pragma once

#include "Bytes.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace standin {

class TtcOut
{
public:
    void putU8(std::uint8_t value) { m_bytes.push_back(value); }
    void putU16(std::uint16_t value) { putFixed(value, 2); }
    void putU32(std::uint32_t value) { putFixed(value, 4); }
    void putBytes(thinwire::ByteView bytes) { m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end()); }
    void putText(std::string_view text) { putBytes(thinwire::viewOf(text)); }
    void putZeros(std::size_t count) { m_bytes.insert(m_bytes.end(), count, 0); }

    // UB2, UB4, UB8 and SB2 are one form; the names say what the reader takes.
    void putUb2(std::uint16_t value) { putVariable(value, false); }
    void putUb4(std::uint32_t value) { putVariable(value, false); }
    void putUb8(std::uint64_t value) { putVariable(value, false); }
    void putSb2(std::int16_t value);

    // A value with its length; `chunked` takes the long form whatever the
    // length, in chunks of a few bytes, as the longValues=chunked option asks.
    void putBytesWithLength(thinwire::ByteView bytes, bool chunked = false);
    void putTextWithLength(std::string_view text) { putBytesWithLength(thinwire::viewOf(text)); }
    void putNull() { putU8(0xFF); }

    // UB4 key length, the key with its length, UB4 value length, the value
    // with its length unless empty, UB4 flags.
    void putKeyValue(std::string_view key, std::string_view value, std::uint32_t flags = 0);

    // Overwrites two bytes already written, for a count known at the end.
    void patchU16(std::size_t position, std::uint16_t value);

    std::size_t size() const { return m_bytes.size(); }
    const thinwire::Bytes &bytes() const { return m_bytes; }
    thinwire::Bytes take() { return std::move(m_bytes); }

private:
    void putFixed(std::uint64_t value, int width);
    void putVariable(std::uint64_t magnitude, bool negative);

    thinwire::Bytes m_bytes;
};

} // namespace standin
