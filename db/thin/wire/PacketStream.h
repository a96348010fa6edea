// Cuts the bytes a TCP connection delivers, in whatever pieces they come,
// into whole NS packets, for the session and the stand-in server alike.
// The length width starts short and changes once, after an ACCEPT of
// version 315 or later (ns::lengthWidthFor).
// Threads: one owner at a time.
#pragma once

#include "Bytes.h"
#include "NsPacket.h"

#include <cstddef>
#include <optional>

namespace thinwire::ns {

class PacketStream
{
public:
    void setLengthWidth(LengthWidth width) { m_width = width; }
    LengthWidth lengthWidth() const { return m_width; }

    void append(ByteView bytes);

    // The next whole packet, header included, or nullopt until more bytes
    // come. Throws WireError as soon as a header breaks the rules
    // (parseHeader), without waiting for the rest of that packet.
    std::optional<Bytes> nextPacket();

    // Bytes received but not yet handed out as a packet.
    std::size_t pending() const { return m_bytes.size() - m_start; }
    ByteView unread() const { return ByteView(m_bytes).subspan(m_start); }

private:
    Bytes m_bytes;
    std::size_t m_start = 0; // where the next packet begins in m_bytes
    LengthWidth m_width = LengthWidth::Short;
};

} // namespace thinwire::ns
