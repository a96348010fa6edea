/*
 * Reads the out-of-line TTC forms: variable-length integers with a sign bit in their length byte,
 * length-prefixed byte strings in short or chunked form, and logon key/value pairs. Each form is
 * built from the inline takeU8, takeBytes and takeUnsigned reads. So every byte taken passes the
 * same remaining-bytes check, and a failure throws WireCutShort or WireError with the offset.
 */
#include "ByteReader.h"

#include "TtcLimits.h"
#include "WireError.h"

#include <limits>
#include <string>
#include <type_traits>

namespace thinwire {

void ByteReader::throwCutShort(std::size_t count, const char *what) const
{
    throw WireCutShort(std::string(what) + ": " + std::to_string(count) + " bytes needed at offset "
                           + std::to_string(m_position) + ", " + std::to_string(remaining()) + " left",
                       m_position + count);
}

// This is the slow path of takeVariableUnsigned, which rewinds its length byte so it is read again
// here; the signed reads call it directly. A length byte of 0x82 means a negative value with two
// value bytes.
std::uint64_t ByteReader::takeVariable(std::size_t maxWidth, bool allowNegative, bool &negative, const char *what)
{
    std::uint8_t width = takeU8();
    negative = (width & ttc::negativeLengthBit) != 0;
    width &= static_cast<std::uint8_t>(~ttc::negativeLengthBit);
    if (negative && !allowNegative)
        throw WireError(std::string(what) + ": negative value at offset " + std::to_string(m_position - 1));
    // The width is checked after the sign bit is stripped, so 0x85 for an SB4 fails here as five
    // value bytes.
    if (width > maxWidth)
        throw WireError(std::string(what) + ": " + std::to_string(width) + " value bytes at offset "
                        + std::to_string(m_position - 1) + ", at most " + std::to_string(maxWidth));
    return takeUnsigned(width, what);
}

// A magnitude one past the type's largest positive value is its most
// negative one; anything larger does not fit.
template <typename Signed>
static Signed signedValue(std::uint64_t magnitude, bool negative, const char *what)
{
    using Unsigned = std::make_unsigned_t<Signed>;
    const std::uint64_t largest = static_cast<Unsigned>(std::numeric_limits<Signed>::max());
    // For SB2 the largest value is 32767. A negative magnitude of 32768 passes and becomes -32768
    // through the unsigned negation, while a positive 32768 throws.
    if (magnitude > largest + (negative ? 1 : 0))
        throw WireError(std::string(what) + ": value out of range");
    return negative ? static_cast<Signed>(0 - static_cast<Unsigned>(magnitude)) : static_cast<Signed>(magnitude);
}

std::int16_t ByteReader::takeSb2()
{
    bool negative = false;
    const std::uint64_t magnitude = takeVariable(2, true, negative, "SB2");
    return signedValue<std::int16_t>(magnitude, negative, "SB2");
}

std::int32_t ByteReader::takeSb4()
{
    bool negative = false;
    const std::uint64_t magnitude = takeVariable(4, true, negative, "SB4");
    return signedValue<std::int32_t>(magnitude, negative, "SB4");
}

std::int64_t ByteReader::takeSb8()
{
    bool negative = false;
    const std::uint64_t magnitude = takeVariable(8, true, negative, "SB8");
    return signedValue<std::int64_t>(magnitude, negative, "SB8");
}

std::optional<Bytes> ByteReader::takeBytesWithLength()
{
    const std::uint8_t length = takeU8();
    if (length == 0 || length == ttc::nullLengthMark)
        return std::nullopt;
    if (length <= ttc::maxShortLength) {
        const ByteView bytes = takeBytes(length);
        return Bytes(bytes.begin(), bytes.end());
    }
    // Any length byte above the short range other than the long mark is rejected here, and that
    // includes the NULL mark only if it were not caught above.
    if (length != ttc::longLengthMark)
        throw WireError("byte string: length byte " + std::to_string(length) + " at offset "
                        + std::to_string(m_position - 1));
    // Each chunk must lie within the bytes at hand, so the whole is bounded by them.
    Bytes whole;
    for (;;) {
        // A chunked string ends at the first chunk length of zero, and its chunks are joined in
        // order.
        const std::uint32_t chunk = takeUb4();
        if (chunk == 0)
            break;
        const ByteView bytes = takeBytes(chunk);
        whole.insert(whole.end(), bytes.begin(), bytes.end());
    }
    return whole;
}

static std::string asText(const std::optional<Bytes> &bytes)
{
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// The UB4 in front of the key repeats its length; clients skip it, and so
// does this reader. The one in front of the value says whether one follows.
KeyValue ByteReader::takeKeyValue()
{
    KeyValue pair;
    // This value is discarded; only the length inside the byte string that follows is used.
    takeUb4();
    pair.key = asText(takeBytesWithLength());
    // A value length of zero leaves value empty. This matches putKeyValue, which writes no string
    // for an empty value.
    if (takeUb4() > 0)
        pair.value = asText(takeBytesWithLength());
    pair.flags = takeUb4();
    return pair;
}

} // namespace thinwire
