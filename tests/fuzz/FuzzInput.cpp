/*
 * The first byte holds the stage in its two low bits, the end-of-request flag in bit 2 and the
 * field version in the upper five bits. Segments follow, each one after a two-byte big-endian
 * length. Serializing writes the same layout back, but splits any segment longer than 0xffff into
 * several, so a round trip can yield more segments.
 */
#include "FuzzInput.h"

#include <algorithm>

namespace fuzz {
namespace {

// This is the largest length that two bytes can hold.
constexpr std::size_t maximumSegment = 0xffff;

} // namespace

FuzzInput parseFuzzInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input;
    if (size == 0)
        return input;
    const std::uint8_t first = data[0];
    input.stage = Stage(first & 3);
    input.endOfRequest = (first & 4) != 0;
    input.fieldVersion = std::uint8_t(first >> 3);
    std::size_t at = 1;
    // A single trailing byte cannot hold a length and is ignored.
    while (at + 2 <= size) {
        // For example, the bytes 0x01 0x02 give a length of 258.
        const std::size_t length = std::size_t(data[at]) << 8 | data[at + 1];
        at += 2;
        // A length that runs past the end takes only the bytes that remain.
        const std::size_t taken = std::min(length, size - at);
        input.segments.emplace_back(data + at, data + at + taken);
        at += taken;
    }
    return input;
}

std::uint8_t stageByte(Stage stage, bool endOfRequest, std::uint8_t fieldVersion)
{
    // The field version is cut to five bits, so 33 is written as 1.
    return std::uint8_t(std::uint8_t(stage) | (endOfRequest ? 4 : 0) | (fieldVersion & 31) << 3);
}

std::vector<std::uint8_t> serializeFuzzInput(const FuzzInput &input)
{
    std::vector<std::uint8_t> bytes{stageByte(input.stage, input.endOfRequest, input.fieldVersion)};
    const auto put = [&bytes](const std::uint8_t *from, std::size_t length) {
        bytes.push_back(std::uint8_t(length >> 8));
        bytes.push_back(std::uint8_t(length));
        bytes.insert(bytes.end(), from, from + length);
    };
    for (const Segment &segment : input.segments) {
        // An empty segment still gets a zero length, so that it survives a round trip.
        if (segment.empty())
            put(segment.data(), 0);
        for (std::size_t at = 0; at < segment.size(); at += maximumSegment)
            put(segment.data() + at, std::min(maximumSegment, segment.size() - at));
    }
    return bytes;
}

} // namespace fuzz
