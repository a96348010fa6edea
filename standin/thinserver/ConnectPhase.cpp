/*
 * Runs the listener side of a connection on a packet channel: it reads a CONNECT, with its connect
 * data either inside it or in a DATA packet that follows, and answers with RESEND, REFUSE,
 * REDIRECT or ACCEPT as the fault settings and the descriptor's service name decide. The checks
 * run in a fixed order: the one asked-for resend comes first, then refusal, then redirect, and
 * only after those is the ACCEPT built. The ACCEPT is written before channel.accepted() puts the
 * negotiated version and SDU into effect, and only then is any network-services offer read and
 * answered. The caller gets the accepted version and the end-of-request offer, or nothing when the
 * connection went no further.
 */
#include "ConnectPhase.h"

#include "ByteReader.h"
#include "TtcCodes.h"
#include "TtcOut.h"
#include "NetPackets.h"
#include "ServicesAnswer.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <thread>

namespace standin {
namespace {

constexpr std::string_view serviceName = "TORVELAN";

// The value of `(KEY=value)` in a connect descriptor, upper-cased; keys in any case.
std::optional<std::string> descriptorValue(const std::string &descriptor, std::string_view key)
{
    // The match works on an upper-cased copy, so keys match in any case and the value comes back
    // upper-cased, e.g. "(service_name=torvelan)" yields "TORVELAN".
    std::string upper = descriptor;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const std::string wanted = "(" + std::string(key) + "=";
    // Only the first occurrence counts, and it must be written exactly "(KEY=" with no spaces; the
    // value runs to the first ')' after it, and a missing ')' gives no value.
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
    // SERVICE_NAME takes precedence: when it is present, SID is never looked at. Each key has its
    // own refusal code for a wrong name, and a descriptor with neither key gets a third code.
    if (const auto service = descriptorValue(descriptor, "SERVICE_NAME"))
        return *service == serviceName ? 0 : 12514;
    if (const auto sid = descriptorValue(descriptor, "SID"))
        return *sid == serviceName ? 0 : 12505;
    return 12504;
}

net::ConnectFields readConnect(PacketChannel &channel, const Packet &packet)
{
    std::string problem;
    // Parse problems come back as text rather than as an exception, and a nonempty text is turned
    // into a ProtocolViolation.
    net::ConnectFields connect = net::readConnect(packet.bytes, problem);
    if (!problem.empty())
        throw ProtocolViolation(problem);
    // The client's range is rejected when its lowest version is above the server's highest, or
    // when its version is below its own lowest.
    if (connect.lowestVersion > net::highestVersion || connect.version < connect.lowestVersion)
        throw ProtocolViolation("CONNECT for versions " + std::to_string(connect.lowestVersion) + " to "
                                + std::to_string(connect.version));
    // Here the connect data comes in the next packet, which must be a well-formed DATA packet
    // whose payload is exactly dataLength bytes long.
    if (connect.dataFollows) {
        const Packet data = channel.read();
        const net::DataFields fields = net::readData(data.body());
        if (!data.is(net::PacketType::Data) || !fields.wellFormed || fields.payload.size() != connect.dataLength)
            throw ProtocolViolation("connect data of the wrong size");
        connect.connectData = thinwire::textOf(fields.payload);
    }
    // Connect data is required whichever way it came, since the service check reads the descriptor
    // from it.
    if (connect.connectData.empty())
        throw ProtocolViolation("CONNECT without connect data");
    return connect;
}

void sendRefuse(PacketChannel &channel, int code)
{
    const std::string number = std::to_string(code);
    // The same code goes into both ERR and the error stack's CODE.
    channel.write(net::PacketType::Refuse,
                  net::refuseBody(34, 0,
                                  "(DESCRIPTION=(TMP=)(VSNNUM=0)(ERR=" + number + ")(ERROR_STACK=(ERROR=(CODE=" + number
                                      + ")(EMFI=4))))"));
}

// A REDIRECT as listeners send it: only the length of its data, then the data
// in a DATA packet of its own, the new address and the client's connect data
// separated by a NUL.
void sendRedirectOverflow(PacketChannel &channel, const std::string &address, const std::string &connectData)
{
    const std::string data = address + '\0' + connectData;
    channel.write(net::PacketType::Redirect, net::redirectBody(data, true), net::redirectWithConnectData);
    channel.writeData(thinwire::viewOf(data));
}

// The client's network-services offer, read whole, and the server's answer.
void answerServicesOffer(PacketChannel &channel, const TtcOut &answer)
{
    const Packet offer = channel.read();
    const net::DataFields data = net::readData(offer.body());
    if (!offer.is(net::PacketType::Data) || !data.wellFormed)
        throw ProtocolViolation("network services offer expected");
    // The offer is parsed only so that a malformed one throws; the answer is fixed by the caller
    // and does not depend on what the client offered.
    thinwire::ByteReader reader(data.payload);
    readServicesOffer(reader);
    channel.writeData(answer.bytes());
}

} // namespace

std::optional<AcceptedConnection> runConnectPhase(PacketChannel &channel, const ConnectPhaseSetup &setup)
{
    // Makes the resend fault fire only on the first CONNECT; the loop then reads the CONNECT the
    // client sends again and answers that one normally.
    bool resendAsked = false;
    for (;;) {
        const Packet packet = channel.read();
        if (!packet.is(net::PacketType::Connect))
            throw ProtocolViolation("CONNECT expected, packet type " + std::to_string(int(packet.header.type)));
        const net::ConnectFields request = readConnect(channel, packet);
        setup.log.write("connect");
        if (setup.faults.resendFirstConnect && !resendAsked) {
            resendAsked = true;
            setup.log.write("resend");
            channel.write(net::PacketType::Resend, {});
            continue;
        }
        if (setup.faults.acceptDelayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(setup.faults.acceptDelayMs));
        // A configured refuseCode replaces the service check, so even a correct service name is
        // refused.
        const int refusal = setup.faults.refuseCode != 0 ? setup.faults.refuseCode : serviceError(request.connectData);
        if (refusal != 0) {
            setup.log.write("refuse " + std::to_string(refusal));
            sendRefuse(channel, refusal);
            return std::nullopt;
        }
        // Redirect is checked after refusal, so a listener that redirects still refuses a
        // descriptor that names the wrong service.
        if (setup.redirectPort != 0) {
            setup.log.write("redirect " + std::to_string(setup.redirectPort));
            const std::string address =
                "(DESCRIPTION=(ADDRESS=(PROTOCOL=tcp)(HOST=127.0.0.1)(PORT=" + std::to_string(setup.redirectPort) + ")))";
            if (setup.faults.redirectOverflow)
                sendRedirectOverflow(channel, address, request.connectData);
            else
                channel.write(net::PacketType::Redirect, net::redirectBody(address, false));
            return std::nullopt;
        }
        net::AcceptFields reply;
        // The version is the lowest of the client's version, the server's highest and the fault's
        // acceptVersion.
        reply.version = std::min({request.version, net::highestVersion, setup.faults.acceptVersion});
        // The SDU the client asked for is clamped into the allowed range, whose upper bound
        // depends on whether the chosen version has wide lengths; a nonzero sdu fault can then
        // only lower it.
        reply.sdu = std::clamp(request.sdu, net::smallestSdu,
                               reply.version >= net::wideLengthVersion ? net::largestWideSdu : net::largestNarrowSdu);
        if (setup.faults.sdu != 0)
            reply.sdu = std::min(reply.sdu, setup.faults.sdu);
        // Demanding encryption sets both the wanted and required flags and takes precedence over
        // wantServices.
        if (setup.faults.demandEncryption) {
            reply.naFlags0 = net::servicesWanted | net::servicesRequired;
            reply.naFlags1 = 0;
        } else if (setup.faults.wantServices) {
            reply.naFlags0 = net::servicesWanted;
            reply.naFlags1 = 0;
        }
        // A 23ai server (field version 24) offers the end-of-request message.
        const bool endOfRequest = reply.version >= net::endOfRequestVersion
                                  && setup.faults.fieldVersion >= thinwire::ttc::fieldversion::v23_4;
        if (endOfRequest)
            reply.flags |= net::acceptHasEndOfRequest;
        channel.write(net::PacketType::Accept, net::acceptBody(reply));
        channel.accepted(reply.version, reply.sdu, request.sdu);
        // After encryption is refused the phase ends without a session, even though the ACCEPT has
        // already gone out.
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
        return AcceptedConnection{reply.version, endOfRequest};
    }
}

} // namespace standin
