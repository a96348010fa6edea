// Where a client's request ends, for the scripted server and the recorder:
// the bytes received since the last answer are a request once they are whole
// NS packets, and a CONNECT whose data travels apart has its DATA packet too.
// A packet's length is read in the 2-byte form, or in the 4-byte form when
// the 2-byte one is zero (the client's packets never reach 64 KiB).
// Any thread: a pure function.
#pragma once

#include "NsPacket.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz {

inline bool isWholeRequest(const std::vector<std::uint8_t> &bytes)
{
    std::size_t at = 0;
    std::size_t packets = 0;
    std::size_t packetsNeeded = 1;
    while (at + thinwire::ns::headerSize <= bytes.size()) {
        const std::uint8_t *header = bytes.data() + at;
        std::size_t length = std::size_t(header[0]) << 8 | header[1];
        if (length == 0)
            length = std::size_t(header[0]) << 24 | std::size_t(header[1]) << 16 | std::size_t(header[2]) << 8
                | header[3];
        if (length < thinwire::ns::headerSize)
            return true; // not a packet: take it as it is
        if (packets == 0 && header[4] == std::uint8_t(thinwire::ns::PacketType::Connect) && length >= 26) {
            const std::size_t dataLength = std::size_t(header[24]) << 8 | header[25];
            if (dataLength > thinwire::ns::maximumInlineConnectData && at + length <= bytes.size())
                packetsNeeded = 2;
        }
        at += length;
        if (at > bytes.size())
            return false;
        ++packets;
    }
    return at == bytes.size() && packets >= packetsNeeded;
}

} // namespace fuzz
