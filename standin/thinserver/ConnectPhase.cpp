#include "ConnectPhase.h"

#include "ByteReader.h"
#include "ByteWriter.h"
#include "ServicesAnswer.h"
#include "WireError.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <thread>

namespace standin {
namespace {

namespace ns = thinwire::ns;

constexpr std::string_view serviceName = "TORVELAN";

// The value of `(KEY=value)` in a connect descriptor, upper-cased; keys in any case.
std::optional<std::string> descriptorValue(const std::string &descriptor, std::string_view key)
{
    std::string upper = descriptor;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const std::string wanted = "(" + std::string(key) + "=";
    const std::size_t at = upper.find(wanted);
    if (at == std::string::npos)
        return std::nullopt;
    const std::size_t start = at + wanted.size();
    const std::size_t end = upper.find(')', start);
    if (end == std::string::npos)
        return std::nullopt;
    return upper.substr(start, end - start);
}

// 0 when the descriptor names this instance, else the listener's refusal.
int serviceError(const std::string &descriptor)
{
    if (const auto service = descriptorValue(descriptor, "SERVICE_NAME"))
        return *service == serviceName ? 0 : 12514;
    if (const auto sid = descriptorValue(descriptor, "SID"))
        return *sid == serviceName ? 0 : 12505;
    return 12504;
}

ns::ConnectRequest readConnect(PacketChannel &channel, const Packet &packet)
{
    ns::ReceivedConnect received = ns::parseConnect(packet.bytes);
    if (received.request.lowestVersion > ns::ourVersion || received.request.version < received.request.lowestVersion)
        throw ProtocolViolation("CONNECT for versions " + std::to_string(received.request.lowestVersion) + " to "
                                + std::to_string(received.request.version));
    if (received.dataFollows) {
        const Packet data = channel.read();
        const ns::DataView view = ns::parseData(data.bytes, ns::LengthWidth::Short);
        if (view.payload.size() != received.connectDataLength)
            throw ProtocolViolation("connect data of the wrong size");
        received.request.connectData = thinwire::textOf(view.payload);
    }
    if (received.request.connectData.empty())
        throw ProtocolViolation("CONNECT without connect data");
    return received.request;
}

void sendRefuse(PacketChannel &channel, int code)
{
    const std::string number = std::to_string(code);
    channel.write(ns::buildRefuse({34, 0,
                                   "(DESCRIPTION=(TMP=)(VSNNUM=0)(ERR=" + number + ")(ERROR_STACK=(ERROR=(CODE=" + number
                                       + ")(EMFI=4))))",
                                   false}));
}

// A REDIRECT as listeners send it: only the length of its data, then the data
// in a DATA packet of its own, the new address and the client's connect data
// separated by a NUL.
void sendRedirectOverflow(PacketChannel &channel, const std::string &address, const std::string &connectData)
{
    const std::string data = address + '\0' + connectData;
    thinwire::ByteWriter packet;
    packet.putU16(8 + 2); // the packet's length: header and data length
    packet.putU16(0);     // packet checksum
    packet.putU8(std::uint8_t(ns::PacketType::Redirect));
    packet.putU8(ns::headerflag::redirectCarriesConnectData);
    packet.putU16(0); // header checksum
    packet.putU16(std::uint16_t(data.size()));
    channel.write(packet.bytes());
    channel.writeData(thinwire::viewOf(data));
}

// The client's network-services offer, read whole, and the server's answer.
void answerServicesOffer(PacketChannel &channel, const thinwire::ByteWriter &answer)
{
    const Packet offer = channel.read();
    if (offer.header.type != ns::PacketType::Data)
        throw ProtocolViolation("network services offer expected");
    thinwire::ByteReader reader(ns::parseData(offer.bytes, channel.width()).payload);
    readServicesOffer(reader);
    channel.writeData(answer.bytes());
}

} // namespace

std::optional<AcceptedConnection> runConnectPhase(PacketChannel &channel, const ConnectPhaseSetup &setup)
{
    bool resendAsked = false;
    for (;;) {
        const Packet packet = channel.read();
        if (packet.header.type != ns::PacketType::Connect)
            throw ProtocolViolation("CONNECT expected, packet type " + std::to_string(int(packet.header.type)));
        const ns::ConnectRequest request = readConnect(channel, packet);
        setup.log.write("connect");
        if (setup.faults.resendFirstConnect && !resendAsked) {
            resendAsked = true;
            setup.log.write("resend");
            channel.write(ns::buildResend());
            continue;
        }
        if (setup.faults.acceptDelayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(setup.faults.acceptDelayMs));
        const int refusal = setup.faults.refuseCode != 0 ? setup.faults.refuseCode : serviceError(request.connectData);
        if (refusal != 0) {
            setup.log.write("refuse " + std::to_string(refusal));
            sendRefuse(channel, refusal);
            return std::nullopt;
        }
        if (setup.redirectPort != 0) {
            setup.log.write("redirect " + std::to_string(setup.redirectPort));
            const std::string address =
                "(DESCRIPTION=(ADDRESS=(PROTOCOL=tcp)(HOST=127.0.0.1)(PORT=" + std::to_string(setup.redirectPort) + ")))";
            if (setup.faults.redirectOverflow)
                sendRedirectOverflow(channel, address, request.connectData);
            else
                channel.write(ns::buildRedirect(address, {}));
            return std::nullopt;
        }
        ns::AcceptReply reply;
        reply.version = std::min({request.version, ns::ourVersion, setup.faults.acceptVersion});
        reply.sdu = std::clamp(request.sdu, ns::minimumSdu,
                               reply.version >= ns::largeLengthVersion ? ns::maximumLargeSdu : ns::maximumShortSdu);
        if (setup.faults.sdu != 0)
            reply.sdu = std::min(reply.sdu, setup.faults.sdu);
        reply.tdu = ns::maximumTdu;
        reply.options = 0;
        if (setup.faults.demandEncryption) {
            reply.naFlags0 = ns::naflag::wanted | ns::naflag::required;
            reply.naFlags1 = 0;
        } else if (setup.faults.wantServices) {
            reply.naFlags0 = ns::naflag::wanted;
            reply.naFlags1 = 0;
        } else {
            reply.naFlags0 = ns::naflag::disabledForConnection;
            reply.naFlags1 = ns::naflag::noServices;
        }
        channel.write(ns::buildAccept(reply));
        channel.accepted(reply.version, reply.sdu, request.sdu);
        if (setup.faults.demandEncryption) {
            answerServicesOffer(channel, encryptionRefused());
            setup.log.write("encryption refused");
            return std::nullopt;
        }
        if (setup.faults.wantServices) {
            answerServicesOffer(channel, servicesAccepted());
            setup.log.write("network services");
        }
        setup.log.write("accept");
        return AcceptedConnection{reply.version};
    }
}

} // namespace standin
