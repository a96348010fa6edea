// The fuzz target's input: what the client does, then what the server sends.
// Byte 0 says what the client does (bits 0-1: the stage; bit 2: responses
// end with an end-of-request message; bits 3-7: the field version of the
// query stage). Then segments, each a 2-byte big-endian length and that many
// bytes: segment i is the server's answer to the client's request i (the
// CONNECT is request 0); in the descriptor stage they are texts instead:
// tnsnames.ora, sqlnet.ora and the database text as typed. A last segment
// cut short keeps what is there, so every input is a valid one.
// Any thread: plain values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz {

enum class Stage : std::uint8_t {
    Connect = 0, // NetChannel::open only
    Logon = 1,   // the negotiation, then the password logon
    Query = 2,   // two queries after a fixed negotiation
    Descriptor = 3, // the connect's reading of texts, no server
};

using Segment = std::vector<std::uint8_t>;

struct FuzzInput
{
    Stage stage = Stage::Connect;
    bool endOfRequest = false;
    std::uint8_t fieldVersion = 0; // 0-31
    std::vector<Segment> segments;
};

FuzzInput parseFuzzInput(const std::uint8_t *data, std::size_t size);

// The byte 0 that parseFuzzInput reads back as these settings.
std::uint8_t stageByte(Stage stage, bool endOfRequest, std::uint8_t fieldVersion);

// The file form of an input. A segment longer than 65535 bytes is written as
// several: the server sends the next while the client waits for the rest.
std::vector<std::uint8_t> serializeFuzzInput(const FuzzInput &input);

} // namespace fuzz
