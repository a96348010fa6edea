// The length bytes and sizes TTC gives a meaning to, shared by the writer,
// the reader and the session's message code.
// Threads: any.
#pragma once

#include <cstddef>
#include <cstdint>

namespace thinwire::ttc {

// A length byte up to this value is the length itself.
constexpr std::size_t maxShortLength = 252;
// The length byte of a value sent in chunks.
constexpr std::uint8_t longLengthMark = 0xFE;
// The length byte of NULL.
constexpr std::uint8_t nullLengthMark = 0xFF;
// The largest chunk a writer sends; a reader takes any chunk size.
constexpr std::size_t chunkSize = 32767;
// Set in a signed variable-length integer's length byte when it is negative.
constexpr std::uint8_t negativeLengthBit = 0x80;

} // namespace thinwire::ttc
