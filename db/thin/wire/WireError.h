// The wire library's one error: bytes that break the protocol's rules
// (cut short, a length or a field out of range, an unknown packet), or a
// logon whose keys do not agree. The session turns it into the program's
// Failure where it meets the rest of db/; the stand-in server into a refusal.
// Threads: any.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace thinwire {

class WireError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The bytes at hand ended inside the value being read: well formed so far,
// and the rest may still be on the way (a message spread over packets).
class WireCutShort : public WireError
{
public:
    WireCutShort(const std::string &what, std::size_t neededEnd) : WireError(what), m_neededEnd(neededEnd) {}

    // Where the bytes must reach, counted from the reader's start, before
    // the value can be read: a lower bound for the whole message.
    std::size_t neededEnd() const noexcept { return m_neededEnd; }

private:
    std::size_t m_neededEnd;
};

} // namespace thinwire
