/*
 * Converts BINARY_FLOAT and BINARY_DOUBLE between values and their wire bytes. The value's bits
 * are taken with bit_cast, then encodeBits or decodeBits flips them and orders the bytes
 * big-endian. Each direction undoes the other, so a value comes back bit for bit.
 */
#include "BinaryFloatCodec.h"

#include "WireError.h"

#include <bit>
#include <cstdint>
#include <string>

namespace thinwire {
namespace {

template <typename Bits>
Bytes encodeBits(Bits bits)
{
    constexpr Bits signBit = Bits(1) << (sizeof(Bits) * 8 - 1);
    // For example, 1.0f has the bits 0x3F800000 with the sign clear, so the sign is set and the
    // bytes are BF 80 00 00. -1.0f, 0xBF800000, is complemented to 40 7F FF FF.
    bits = (bits & signBit) ? Bits(~bits) : Bits(bits | signBit);
    Bytes bytes;
    for (int shift = int(sizeof(Bits) * 8) - 8; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<std::uint8_t>(bits >> shift));
    return bytes;
}

template <typename Bits>
Bits decodeBits(ByteView bytes, const char *type)
{
    if (bytes.size() != sizeof(Bits))
        throw WireError(std::string(type) + " of " + std::to_string(bytes.size()) + " bytes");
    Bits bits = 0;
    for (const std::uint8_t byte : bytes)
        bits = Bits(bits << 8) | byte;
    constexpr Bits signBit = Bits(1) << (sizeof(Bits) * 8 - 1);
    // This is the inverse: a set top bit marks a positive value, whose sign is cleared; otherwise
    // every bit is complemented back.
    return (bits & signBit) ? Bits(bits & ~signBit) : Bits(~bits);
}

} // namespace

float decodeBinaryFloat(ByteView bytes)
{
    return std::bit_cast<float>(decodeBits<std::uint32_t>(bytes, "BINARY_FLOAT"));
}

double decodeBinaryDouble(ByteView bytes)
{
    return std::bit_cast<double>(decodeBits<std::uint64_t>(bytes, "BINARY_DOUBLE"));
}

Bytes encodeBinaryFloat(float value)
{
    return encodeBits(std::bit_cast<std::uint32_t>(value));
}

Bytes encodeBinaryDouble(double value)
{
    return encodeBits(std::bit_cast<std::uint64_t>(value));
}

} // namespace thinwire
