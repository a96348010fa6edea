// A REFUSE or a failed address moves on to the next address of the target,
// as the client library's address lists do; the last failure is the one
// shown. The negotiation of native encryption and integrity (the exchange a
// server without "no services" in its ACCEPT expects next) is not spoken:
// such a server gets the message that it needs the client library.
#include "NetChannel.h"

#include "DbLogging.h"
#include "ThinFailure.h"
#include "ThinTexts.h"
#include "WireError.h"

#include <QString>
#include <algorithm>
#include <chrono>
#include <optional>

namespace ns = thinwire::ns;

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = NetChannel::Milliseconds;

constexpr int maximumRedirects = 2;
constexpr Milliseconds restOfPacketWait{5000};
// The most one read from the link takes: two packets of the usual SDU.
constexpr std::size_t receiveChunk = 16384;
constexpr std::uint32_t requestedSdu = ns::defaultSdu;

Milliseconds leftUntil(Clock::time_point deadline)
{
    return std::max(Milliseconds(0), std::chrono::duration_cast<Milliseconds>(deadline - Clock::now()));
}

// Reads whole packets off a link into `stream`, which cuts them.
class PacketReader
{
public:
    PacketReader(TcpLink &link, ns::PacketStream &stream, thinwire::Bytes &scratch)
        : m_link(link), m_stream(stream), m_scratch(scratch)
    {
        m_scratch.resize(receiveChunk);
    }

    // False when no packet began within `wait` (negative: no limit). A
    // packet that has begun comes whole at once: its rest is waited for as
    // long as the link may take, not the server's work.
    bool next(NetChannel::Packet &packet, Milliseconds wait)
    {
        for (;;) {
            try {
                if (std::optional<thinwire::Bytes> whole = m_stream.nextPacket()) {
                    packet.header = ns::parseHeader(*whole, m_stream.lengthWidth());
                    packet.bytes = std::move(*whole);
                    return true;
                }
            } catch (const thinwire::WireError &error) {
                throw badPacket(error.what());
            }
            const bool begun = m_stream.pending() > 0;
            const std::size_t received =
                m_link.receive(reinterpret_cast<char *>(m_scratch.data()), m_scratch.size(),
                               begun && wait.count() >= 0 ? std::max(wait, restOfPacketWait) : wait);
            if (received == 0 && begun)
                throw linkSilent();
            if (received == 0)
                return false;
            m_stream.append(thinwire::ByteView(m_scratch).first(received));
        }
    }

private:
    TcpLink &m_link;
    ns::PacketStream &m_stream;
    thinwire::Bytes &m_scratch;
};

// What one CONNECT exchange with one listener ended with.
struct Outcome
{
    std::unique_ptr<TcpLink> link;
    ns::AcceptReply accept;
};

void sendConnect(TcpLink &link, const std::string &connectData, std::uint8_t headerFlags)
{
    ns::ConnectRequest request;
    request.sdu = requestedSdu;
    request.connectData = connectData;
    for (const thinwire::Bytes &packet : ns::buildConnect(request, headerFlags))
        link.send(packet);
}

// The text a REFUSE or REDIRECT carries, from its packet or the DATA packet after it.
std::string carriedData(PacketReader &reader, std::string data, bool follows, Clock::time_point deadline)
{
    if (!follows)
        return data;
    NetChannel::Packet packet;
    if (!reader.next(packet, leftUntil(deadline)))
        throw linkSilent();
    const ns::DataView payload = ns::parseData(packet.bytes, ns::LengthWidth::Short);
    return std::string(thinwire::textOf(payload.payload));
}

// The listener a REDIRECT names, as a target with the first target's service.
ListenerAddress redirectedAddress(const std::string &address, const ConnectTarget &original)
{
    const QString connectData = original.sid.isEmpty()
        ? QStringLiteral("(SERVICE_NAME=%1)").arg(original.serviceName)
        : QStringLiteral("(SID=%1)").arg(original.sid);
    const QString text = QString::fromStdString(address).startsWith(QLatin1String("(DESCRIPTION"))
        ? QString::fromStdString(address)
        : QStringLiteral("(DESCRIPTION=%1(CONNECT_DATA=%2))").arg(QString::fromStdString(address), connectData);
    return resolveConnectTarget(text, ConnectEnvironment::current()).addresses.front();
}

Outcome connectTo(const ConnectTarget &target, const ListenerAddress &first, Milliseconds timeout)
{
    ListenerAddress address = first;
    std::string connectData = target.descriptorFor(address).toStdString();
    std::uint8_t headerFlags = 0;
    for (int redirects = 0;; ++redirects) {
        const Clock::time_point deadline = Clock::now() + timeout;
        auto link = std::make_unique<TcpLink>(address.host, address.port, timeout);
        ns::PacketStream incoming;
        thinwire::Bytes scratch;
        PacketReader reader(*link, incoming, scratch);
        sendConnect(*link, connectData, headerFlags);
        std::optional<ns::Redirect> redirect;
        while (!redirect) {
            NetChannel::Packet packet;
            if (!reader.next(packet, leftUntil(deadline)))
                throw thinFailure(ThinTexts::connectTimedOut(address.host, address.port));
            switch (packet.header.type) {
            case ns::PacketType::Accept: {
                const ns::AcceptReply accept = ns::parseAccept(packet.bytes);
                if (!ns::acceptSkipsNetworkAuthentication(accept))
                    throw thinFailure(ThinTexts::encryptionDemanded());
                if (incoming.pending() != 0)
                    throw badPacket("data after ACCEPT");
                return {std::move(link), accept};
            }
            case ns::PacketType::Refuse: {
                const ns::Refusal refusal = ns::parseRefuse(packet.bytes);
                const std::string reason = carriedData(reader, refusal.data, refusal.dataFollows, deadline);
                const int code = ns::refusalErrorCode(reason);
                throw thinFailure(ThinTexts::listenerRefused(code ? code : 12564, address.host, address.port,
                                                             QString::fromStdString(reason)));
            }
            case ns::PacketType::Resend:
                sendConnect(*link, connectData, headerFlags);
                break;
            case ns::PacketType::Redirect: {
                ns::Redirect parsed = ns::parseRedirect(packet.bytes);
                parsed.data = carriedData(reader, parsed.data, parsed.dataFollows, deadline);
                redirect = parsed;
                break;
            }
            default:
                throw badPacket("unexpected packet type " + std::to_string(int(packet.header.type)));
            }
        }
        if (redirects == maximumRedirects)
            throw thinFailure(ThinTexts::tooManyRedirects());
        const ns::RedirectTarget where = ns::redirectTarget(*redirect);
        qCInfo(dbSql).noquote() << "redirected to" << QString::fromStdString(where.address);
        address = redirectedAddress(where.address, target);
        if (!where.connectData.empty())
            connectData = where.connectData;
        headerFlags = ns::headerflag::redirectedConnect;
    }
}

} // namespace

NetChannel::NetChannel(std::unique_ptr<TcpLink> link, const ns::AcceptReply &accept)
    : m_link(std::move(link)),
      m_width(ns::lengthWidthFor(accept.version)),
      m_sdu(accept.sdu),
      m_endOfRequest(accept.version >= ns::endOfResponseVersion && (accept.flags2 & ns::acceptflag::hasEndOfRequest))
{
    m_incoming.setLengthWidth(m_width);
}

std::unique_ptr<NetChannel> NetChannel::open(const ConnectTarget &target, Milliseconds timeout)
{
    std::optional<Failure> last;
    for (const ListenerAddress &address : target.addresses) {
        try {
            Outcome outcome = connectTo(target, address, timeout);
            qCInfo(dbSql).noquote() << "accepted by" << address.host << address.port << "version"
                                    << outcome.accept.version << "SDU" << outcome.accept.sdu;
            return std::unique_ptr<NetChannel>(new NetChannel(std::move(outcome.link), outcome.accept));
        } catch (const thinwire::WireError &error) {
            last = badPacket(error.what());
        } catch (const Failure &failure) {
            last = failure;
        }
        qCInfo(dbSql).noquote() << "connect to" << address.host << address.port << "failed:" << last->what();
    }
    throw *last;
}

void NetChannel::send(thinwire::ByteView payload)
{
    const std::size_t room = m_sdu - ns::headerSize - 2;
    thinwire::Bytes packets;
    do {
        const std::size_t size = std::min(room, payload.size());
        const thinwire::Bytes packet = ns::buildData(payload.first(size), 0, m_width);
        packets.insert(packets.end(), packet.begin(), packet.end());
        payload = payload.subspan(size);
    } while (!payload.empty());
    m_link->send(packets);
}

bool NetChannel::receive(Packet &packet, Milliseconds wait)
{
    PacketReader reader(*m_link, m_incoming, m_scratch);
    return reader.next(packet, wait);
}

ns::DataView NetChannel::dataOf(const Packet &packet) const
{
    try {
        return ns::parseData(packet.bytes, m_width);
    } catch (const thinwire::WireError &error) {
        throw badPacket(error.what());
    }
}

ns::Marker NetChannel::markerOf(const Packet &packet) const
{
    try {
        return ns::parseMarker(packet.bytes, m_width);
    } catch (const thinwire::WireError &error) {
        throw badPacket(error.what());
    }
}

void NetChannel::sendBreak() noexcept
{
    const thinwire::Bytes packet = ns::buildMarker({ns::MarkerType::OneByte, ns::marker::interrupt}, m_width);
    m_link->sendUrgent(packet);
}

void NetChannel::sendReset()
{
    const thinwire::Bytes packet = ns::buildMarker({ns::MarkerType::OneByte, ns::marker::reset}, m_width);
    m_link->send(packet);
}

void NetChannel::close() noexcept
{
    try {
        const thinwire::Bytes packet = ns::buildData({}, ns::dataflag::endOfFile, m_width);
        m_link->send(packet);
    } catch (const Failure &) {
        // the link is gone already: nothing to tell
    }
    m_link->close();
}
