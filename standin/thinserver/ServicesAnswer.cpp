/*
 * Parses the client's network-services offer and builds the server's two possible answers.
 * readServicesOffer reads the header, then each service's header and sub-packets, skipping their
 * bodies, and finally checks the bytes it consumed against the announced length. servicesAccepted
 * and encryptionRefused write a header, then per-service headers followed by typed sub-packets.
 * The length word stays zero until finished patches in the size of the whole answer.
 */
#include "ServicesAnswer.h"

#include "PacketChannel.h"

#include <string>

namespace standin {
namespace {


constexpr std::uint32_t magic = 0xDEADBEEF;
// The release a server gives as its network-services version: 19.0.0.0.0.
constexpr std::uint32_t serverVersion = 0x13000000;
// Magic, length, version, service count and flags add up to 13 bytes, the least an offer with no
// services can announce.
constexpr std::size_t headerSize = 4 + 2 + 4 + 2 + 1;
// The length word sits right after the four-byte magic; finished patches it at this offset.
constexpr std::size_t lengthAt = 4;
// More services than the four there are would only be a client's mistake.
constexpr std::uint16_t mostServices = 8;

namespace service {
constexpr std::uint16_t authentication = 1;
constexpr std::uint16_t encryption = 2;
constexpr std::uint16_t dataIntegrity = 3;
constexpr std::uint16_t supervisor = 4;
} // namespace service

// The type word of each sub-packet.
namespace subpacket {
constexpr std::uint16_t raw = 1;
constexpr std::uint16_t ub1 = 2;
constexpr std::uint16_t ub2 = 3;
constexpr std::uint16_t version = 5;
constexpr std::uint16_t status = 6;
} // namespace subpacket

constexpr std::uint16_t supervisorAccepted = 0x001F;
constexpr std::uint16_t authenticationNotUsed = 0xFBFF;
constexpr std::uint8_t noDriverChosen = 0;
constexpr std::uint32_t encryptionIncompatible = 12660;

void putHeader(TtcOut &out, std::uint16_t services)
{
    out.putU32(magic);
    out.putU16(0); // the length, patched when the answer is whole
    out.putU32(serverVersion);
    out.putU16(services);
    out.putU8(0); // flags
}

// The error stays 0 except in encryptionRefused.
void putServiceHeader(TtcOut &out, std::uint16_t type, std::uint16_t subpackets, std::uint32_t error = 0)
{
    out.putU16(type);
    out.putU16(subpackets);
    out.putU32(error);
}

// Each sub-packet is a length word counting only its body, then its type word, then the body: here
// 4 bytes for the U32 version.
void putVersion(TtcOut &out)
{
    out.putU16(4);
    out.putU16(subpacket::version);
    out.putU32(serverVersion);
}

void putStatus(TtcOut &out, std::uint16_t status)
{
    out.putU16(2);
    out.putU16(subpacket::status);
    out.putU16(status);
}

void putChosenDriver(TtcOut &out, std::uint8_t driver)
{
    out.putU16(1);
    out.putU16(subpacket::ub1);
    out.putU8(driver);
}

// The services the supervisor oversees, as an array of UB2 inside a raw
// sub-packet: magic, element type, count, elements.
void putSupervisedServices(TtcOut &out)
{
    const std::uint16_t services[] = {service::supervisor, service::authentication, service::encryption,
                                      service::dataIntegrity};
    // The raw body holds the magic (4), element type (2), count (4) and 2 per element, so
    // 4+2+4+2*4 = 18 for these four services.
    out.putU16(std::uint16_t(4 + 2 + 4 + 2 * std::size(services)));
    out.putU16(subpacket::raw);
    out.putU32(magic);
    out.putU16(subpacket::ub2);
    out.putU32(std::uint32_t(std::size(services)));
    for (const std::uint16_t each : services)
        out.putU16(each);
}

// The patched length is the size of every byte written, header included, which is what
// readServicesOffer expects of a client's offer.
TtcOut finished(TtcOut out)
{
    out.patchU16(lengthAt, std::uint16_t(out.bytes().size()));
    return out;
}

} // namespace

bool isServicesOffer(const thinwire::ByteReader &reader)
{
    // A copy is probed, so the caller's reader keeps its position.
    thinwire::ByteReader probe = reader;
    return probe.remaining() >= 4 && probe.takeU32() == magic;
}

std::vector<std::uint16_t> readServicesOffer(thinwire::ByteReader &reader)
{
    // The start position lets the final check count the header as part of the announced length.
    const std::size_t start = reader.position();
    if (reader.takeU32() != magic)
        throw ProtocolViolation("network services offer without its magic number");
    const std::uint16_t length = reader.takeU16();
    reader.takeU32(); // the client's version
    const std::uint16_t count = reader.takeU16();
    reader.takeU8(); // flags
    // This only rejects a length below the bare header and too many services; whether the length
    // matches is checked after all sub-packets are skipped.
    if (length < headerSize || count > mostServices)
        throw ProtocolViolation("network services offer of " + std::to_string(count) + " services in "
                                + std::to_string(length) + " bytes");
    std::vector<std::uint16_t> services;
    for (std::uint16_t i = 0; i < count; ++i) {
        services.push_back(reader.takeU16());
        const std::uint16_t subpackets = reader.takeU16();
        reader.takeU32(); // the client's error, always 0
        // Sub-packet bodies are skipped unread, so the drivers a client lists never change the
        // answer.
        for (std::uint16_t j = 0; j < subpackets; ++j) {
            const std::uint16_t size = reader.takeU16();
            reader.takeU16(); // its type
            reader.skip(size);
        }
    }
    // For example, one service with one 4-byte sub-packet spans 13 + 8 + 4 + 4 = 29 bytes; any
    // other announced length throws.
    if (reader.position() - start != length)
        throw ProtocolViolation("network services offer of " + std::to_string(reader.position() - start)
                                + " bytes announced as " + std::to_string(length));
    return services;
}

TtcOut servicesAccepted()
{
    TtcOut out;
    // The sub-packet count in each service header must match the sub-packets written after it:
    // three for the supervisor, two for each of the others.
    putHeader(out, 4);
    putServiceHeader(out, service::supervisor, 3);
    putVersion(out);
    putStatus(out, supervisorAccepted);
    putSupervisedServices(out);
    putServiceHeader(out, service::authentication, 2);
    putVersion(out);
    putStatus(out, authenticationNotUsed);
    putServiceHeader(out, service::encryption, 2);
    putVersion(out);
    putChosenDriver(out, noDriverChosen);
    putServiceHeader(out, service::dataIntegrity, 2);
    putVersion(out);
    putChosenDriver(out, noDriverChosen);
    return finished(std::move(out));
}

TtcOut encryptionRefused()
{
    TtcOut out;
    // Only the encryption service appears, with no sub-packets and its error field set.
    putHeader(out, 1);
    putServiceHeader(out, service::encryption, 0, encryptionIncompatible);
    return finished(std::move(out));
}

} // namespace standin
