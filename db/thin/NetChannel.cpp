// A REFUSE or a failed address moves on to the next attempt of the target,
// as the client library's address lists do; the last failure is the one
// shown. A server without "no services" in its ACCEPT gets the network
// services negotiation with nothing offered: it goes on in the clear unless
// it requires encryption or integrity, which gets the message that it needs
// the client library.
#include "NetChannel.h"

#include "DbLogging.h"
#include "NetworkServices.h"
#include "SqlError.h"
#include "ThinFailure.h"
#include "ThinTexts.h"
#include "WireError.h"

#include <QRandomGenerator>
#include <QString>
#include <algorithm>
#include <poll.h>

namespace ns = thinwire::ns;

namespace {

using Clock = NetChannel::Clock;

constexpr int maximumRedirects = 2;
// Between RETRY_COUNT's passes when the description gives no RETRY_DELAY, as
// the client library waits.
constexpr NetChannel::Milliseconds defaultRetryDelay{1000};
constexpr int maximumResends = 3;
// With no deadline of its own, a packet that has begun is whole within this
// time of its first byte: the link's time, not the server's work.
constexpr std::chrono::seconds restOfPacketWait{10};
// The most one read from the link takes: two packets of the usual SDU.
constexpr std::size_t receiveChunk = 16384;
constexpr std::uint32_t requestedSdu = ns::defaultSdu;
// How much of a stranger's answer its message quotes.
constexpr qsizetype quotedStart = 40;
// How much of a listener's reason for a refusal its message quotes: the
// whole of a real one, not a page of whatever a peer sends.
constexpr qsizetype quotedReason = 512;

// What one CONNECT exchange with one listener ended with.
struct Outcome
{
    std::unique_ptr<TcpLink> link;
    ns::AcceptReply accept;
    ListenerAddress address; // the listener that accepted, after any redirect
};

void sendConnect(TcpLink &link, const std::string &connectData, std::uint8_t headerFlags, Clock::time_point deadline)
{
    ns::ConnectRequest request;
    request.sdu = requestedSdu;
    request.connectData = connectData;
    for (const thinwire::Bytes &packet : ns::buildConnect(request, headerFlags))
        link.send(packet, deadline);
}

// The first bytes a peer sent, as text a message can quote: an SSH or HTTP
// server's banner reads as itself.
QString printableStart(thinwire::ByteView bytes)
{
    QString text;
    for (const std::uint8_t byte : bytes.first(std::min<std::size_t>(bytes.size(), quotedStart)))
        text += byte >= 0x20 && byte < 0x7F ? QChar(byte) : QChar(u' ');
    return text.simplified();
}

// The text a REFUSE or REDIRECT carries, from its packet or the DATA packet after it.
std::string carriedData(NetChannel::PacketReader &reader, std::string data, bool follows, Clock::time_point deadline)
{
    if (!follows)
        return data;
    NetChannel::Packet packet;
    if (!reader.next(packet, deadline))
        throw linkSilent();
    const ns::DataView payload = ns::parseData(packet.bytes, ns::LengthWidth::Short);
    return std::string(thinwire::textOf(payload.payload));
}

// The listener a REDIRECT names, as a target with the first target's service.
// A text that names none is the listener's fault, and its message says so.
ListenerAddress redirectedAddress(const ns::Redirect &redirect, const ConnectDescription &original,
                                  const ListenerAddress &from, std::string &connectData)
{
    const QString address = QString::fromUtf8(redirect.data);
    try {
        const ns::RedirectTarget where = ns::redirectTarget(redirect);
        const QString named = QString::fromStdString(where.address);
        const QString service = original.sid.isEmpty() ? QStringLiteral("(SERVICE_NAME=%1)").arg(original.serviceName)
                                                       : QStringLiteral("(SID=%1)").arg(original.sid);
        const QString text = named.startsWith(QLatin1String("(DESCRIPTION"), Qt::CaseInsensitive)
            ? named
            : QStringLiteral("(DESCRIPTION=%1(CONNECT_DATA=%2))").arg(named, service);
        const ListenerAddress next = resolveConnectTarget(text, ConnectEnvironment::current()).firstAddress();
        if (!where.connectData.empty())
            connectData = where.connectData;
        return next;
    } catch (const thinwire::WireError &error) {
        throw thinFailure(ThinTexts::badRedirect(from.host, from.port, address, QString::fromUtf8(error.what())), true);
    } catch (const Failure &failure) {
        QString problem = QString::fromStdString(failure.message());
        problem.remove(0, problem.indexOf(QLatin1String(": ")) + 2); // "SQL Error: "
        throw thinFailure(ThinTexts::badRedirect(from.host, from.port, address, problem), true);
    }
}

// A listener whose ACCEPT asks for the network-services negotiation gets
// the offer of none; one that requires encryption or integrity refuses it.
void negotiateServices(TcpLink &link, NetChannel::PacketReader &reader, const ns::AcceptReply &accept,
                       Clock::time_point deadline)
{
    const ns::LengthWidth width = ns::lengthWidthFor(accept.version);
    reader.setLengthWidth(width);
    std::uint8_t connectionId[8];
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(connectionId), 2);
    link.send(ns::buildData(netservices::offer(connectionId), 0, width), deadline);
    NetChannel::Packet packet;
    if (!reader.next(packet, deadline))
        throw linkSilent();
    if (packet.header.type != ns::PacketType::Data)
        throw thinwire::WireError("packet type " + std::to_string(int(packet.header.type))
                                  + " where the network services answer belongs");
    if (const int refusal = netservices::refusalIn(ns::parseData(packet.bytes, width).payload)) {
        qCInfo(dbSql) << "the server refused the network services offered: ORA-" << refusal;
        throw thinFailure(ThinTexts::encryptionDemanded());
    }
}

// How long one address is given: the whole exchange, and its TCP connect.
struct Limits
{
    NetChannel::Milliseconds connect;
    NetChannel::Milliseconds transport;
    std::optional<int> keepAliveMinutes; // 0: the system's timing; nothing: no keepalive
};

Limits limitsFor(const ConnectDescription &description, NetChannel::Milliseconds sessionTimeout)
{
    const ConnectTiming &timing = description.timing;
    Limits limits;
    limits.connect = timing.connectTimeout.value_or(sessionTimeout);
    limits.transport = std::min(timing.transportConnectTimeout.value_or(limits.connect), limits.connect);
    if (timing.expireMinutes.value_or(0) > 0)
        limits.keepAliveMinutes = timing.expireMinutes;
    else if (description.enableBroken)
        limits.keepAliveMinutes = 0;
    return limits;
}

// RETRY_DELAY between two passes; the cancel ends it at once.
void waitBeforePass(NetChannel::Milliseconds delay, const Interrupt *interrupt)
{
    const Clock::time_point until = Clock::now() + delay;
    for (Clock::time_point now = Clock::now(); now < until; now = Clock::now()) {
        if (interrupt && interrupt->raised())
            throw cancelledByUser();
        pollfd waiting{interrupt ? interrupt->descriptor() : -1, POLLIN, 0};
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
        ::poll(&waiting, 1, int(left));
    }
    if (interrupt && interrupt->raised())
        throw cancelledByUser();
}

Outcome connectTo(const ConnectTarget &target, const ConnectDescription &description, const ListenerAddress &first,
                  const Limits &limits, const std::shared_ptr<Interrupt> &interrupt)
{
    ListenerAddress address = first;
    std::string connectData = target.descriptorFor(description, address).toStdString();
    std::uint8_t headerFlags = 0;
    for (int redirects = 0;; ++redirects) {
        const Clock::time_point start = Clock::now();
        const Clock::time_point deadline = start + limits.connect;
        auto link = std::make_unique<TcpLink>(address.host, address.port, start + limits.transport, interrupt);
        if (limits.keepAliveMinutes)
            link->keepAlive(*limits.keepAliveMinutes);
        NetChannel::PacketReader reader(*link);
        sendConnect(*link, connectData, headerFlags, deadline);
        std::optional<ns::Redirect> redirect;
        for (int resends = 0; !redirect;) {
            NetChannel::Packet packet;
            bool received = false;
            const bool firstAnswer = resends == 0;
            try {
                received = reader.next(packet, deadline);
            } catch (const thinwire::WireError &) {
                throw thinFailure(ThinTexts::notAListener(address.host, address.port, printableStart(reader.unread())),
                                  true);
            } catch (const Failure &failure) {
                if (!failure.sessionLost() || reader.pending() == 0)
                    throw;
                throw thinFailure(ThinTexts::notAListener(address.host, address.port, printableStart(reader.unread())),
                                  true);
            }
            if (!received)
                throw thinFailure(ThinTexts::connectTimedOut(address.host, address.port));
            switch (packet.header.type) {
            case ns::PacketType::Accept: {
                const ns::AcceptReply accept = ns::parseAccept(packet.bytes);
                if (!ns::acceptSkipsNetworkAuthentication(accept))
                    negotiateServices(*link, reader, accept, deadline);
                if (reader.pending() != 0)
                    throw thinwire::WireError("data after ACCEPT");
                return {std::move(link), accept, address};
            }
            case ns::PacketType::Refuse: {
                const ns::Refusal refusal = ns::parseRefuse(packet.bytes);
                const std::string reason = carriedData(reader, refusal.data, refusal.dataFollows, deadline);
                const int code = ns::refusalErrorCode(reason);
                QString quoted = QString::fromUtf8(reason);
                if (quoted.size() > quotedReason)
                    quoted = quoted.left(quotedReason) + QStringLiteral("…");
                throw thinFailure(ThinTexts::listenerRefused(code ? code : 12564, address.host, address.port, quoted));
            }
            case ns::PacketType::Resend:
                if (++resends > maximumResends)
                    throw thinFailure(ThinTexts::tooManyResends());
                sendConnect(*link, connectData, headerFlags, deadline);
                break;
            case ns::PacketType::Redirect: {
                ns::Redirect parsed = ns::parseRedirect(packet.bytes);
                parsed.data = carriedData(reader, parsed.data, parsed.dataFollows, deadline);
                redirect = parsed;
                break;
            }
            default:
                if (firstAnswer)
                    throw thinFailure(
                        ThinTexts::notAListener(address.host, address.port, printableStart(packet.bytes)), true);
                throw thinwire::WireError("unexpected packet type " + std::to_string(int(packet.header.type)));
            }
        }
        if (redirects == maximumRedirects)
            throw thinFailure(ThinTexts::tooManyRedirects());
        const ListenerAddress from = address;
        address = redirectedAddress(*redirect, description, from, connectData);
        qCInfo(dbSql).noquote() << "redirected to" << address.host << address.port;
        headerFlags = ns::headerflag::redirectedConnect;
    }
}

} // namespace

NetChannel::PacketReader::PacketReader(TcpLink &link) : m_link(link), m_scratch(receiveChunk) {}

bool NetChannel::PacketReader::next(Packet &packet, Clock::time_point deadline, Clock::time_point wakeBy)
{
    for (;;) {
        if (std::optional<thinwire::Bytes> whole = m_stream.nextPacket()) {
            packet.header = ns::parseHeader(*whole, m_stream.lengthWidth());
            packet.bytes = std::move(*whole);
            m_began.reset();
            if (m_stream.pending() > 0)
                m_began = Clock::now();
            return true;
        }
        const bool patient = deadline == never;
        const Clock::time_point until = m_began && patient ? *m_began + restOfPacketWait : deadline;
        const std::size_t received =
            m_link.receive(reinterpret_cast<char *>(m_scratch.data()), m_scratch.size(), std::min(until, wakeBy));
        if (received == 0 && m_began && patient && Clock::now() >= until)
            throw linkSilent();
        if (received == 0)
            return false;
        m_stream.append(thinwire::ByteView(m_scratch).first(received));
        if (!m_began)
            m_began = Clock::now();
    }
}

NetChannel::NetChannel(std::unique_ptr<TcpLink> link, const ns::AcceptReply &accept, ListenerAddress peer)
    : m_link(std::move(link)),
      m_peer(std::move(peer)),
      m_width(ns::lengthWidthFor(accept.version)),
      m_sdu(accept.sdu),
      m_endOfRequest(accept.version >= ns::endOfResponseVersion && (accept.flags2 & ns::acceptflag::hasEndOfRequest)),
      m_reader(*m_link)
{
    m_reader.setLengthWidth(m_width);
}

std::unique_ptr<NetChannel> NetChannel::open(const ConnectTarget &target, Milliseconds timeout,
                                             std::shared_ptr<Interrupt> interrupt)
{
    // The last address's failure, a Failure or the WireError of a listener
    // that broke the protocol, is the one thrown.
    std::exception_ptr last;
    const QList<ConnectTarget::Attempt> attempts = target.attempts(*QRandomGenerator::global());
    for (qsizetype index = 0; index < attempts.size(); ++index) {
        const ConnectTarget::Attempt &attempt = attempts[index];
        const ConnectDescription &description = target.descriptions[attempt.description];
        const bool newPass = index == 0 || attempts[index - 1].pass != attempt.pass
            || attempts[index - 1].description != attempt.description;
        if (attempt.pass > 0 && newPass)
            waitBeforePass(description.timing.retryDelay.value_or(defaultRetryDelay), interrupt.get());
        const ListenerAddress &address = attempt.address;
        try {
            Outcome outcome = connectTo(target, description, address, limitsFor(description, timeout), interrupt);
            qCInfo(dbSql).noquote() << "accepted by" << outcome.address.host << outcome.address.port << "version"
                                    << outcome.accept.version << "SDU" << outcome.accept.sdu;
            return std::unique_ptr<NetChannel>(
                new NetChannel(std::move(outcome.link), outcome.accept, std::move(outcome.address)));
        } catch (const std::exception &failure) {
            last = std::current_exception();
            if (interrupt && interrupt->raised())
                throw;
            qCInfo(dbSql).noquote() << "connect to" << address.host << address.port << "(pass" << attempt.pass
                                    << ") failed:" << failure.what();
        }
    }
    std::rethrow_exception(last);
}

void NetChannel::send(thinwire::ByteView payload, Clock::time_point deadline)
{
    const std::size_t room = m_sdu - ns::headerSize - 2;
    thinwire::Bytes packets;
    do {
        const std::size_t size = std::min(room, payload.size());
        const thinwire::Bytes packet = ns::buildData(payload.first(size), 0, m_width);
        packets.insert(packets.end(), packet.begin(), packet.end());
        payload = payload.subspan(size);
    } while (!payload.empty());
    m_link->send(packets, deadline);
}

bool NetChannel::receive(Packet &packet, Clock::time_point deadline, Clock::time_point wakeBy)
{
    return m_reader.next(packet, deadline, wakeBy);
}

bool NetChannel::hasInput() const
{
    return m_reader.pending() > 0 || m_link->hasInput();
}

ns::DataView NetChannel::dataOf(const Packet &packet) const
{
    return ns::parseData(packet.bytes, m_width);
}

ns::Marker NetChannel::markerOf(const Packet &packet) const
{
    return ns::parseMarker(packet.bytes, m_width);
}

void NetChannel::sendBreak() noexcept
{
    const thinwire::Bytes packet = ns::buildMarker({ns::MarkerType::OneByte, ns::marker::interrupt}, m_width);
    m_link->sendUrgent(packet);
}

void NetChannel::sendReset(Clock::time_point deadline)
{
    const thinwire::Bytes packet = ns::buildMarker({ns::MarkerType::OneByte, ns::marker::reset}, m_width);
    m_link->send(packet, deadline);
}

void NetChannel::close() noexcept
{
    try {
        const thinwire::Bytes packet = ns::buildData({}, ns::dataflag::endOfFile, m_width);
        m_link->send(packet, Clock::now());
    } catch (const Failure &) {
        // the link is gone already, or not taking bytes: nothing to tell
    }
    m_link->close();
}
