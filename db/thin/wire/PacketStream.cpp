#include "PacketStream.h"

namespace thinwire::ns {

void PacketStream::append(ByteView bytes)
{
    // Drop what was handed out before growing, so that the buffer holds at
    // most one packet and the piece that came with it.
    if (m_start > 0) {
        m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(m_start));
        m_start = 0;
    }
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
}

std::optional<Bytes> PacketStream::nextPacket()
{
    if (pending() < headerSize)
        return std::nullopt;
    const ByteView rest = ByteView(m_bytes).subspan(m_start);
    const Header header = parseHeader(rest, m_width);
    if (rest.size() < header.length)
        return std::nullopt;
    Bytes packet(rest.begin(), rest.begin() + header.length);
    m_start += header.length;
    return packet;
}

} // namespace thinwire::ns
