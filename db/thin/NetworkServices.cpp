// Every part of the negotiation is a sub-packet: a 2-byte length, a 2-byte
// type and that many bytes; services are a 2-byte id, a 2-byte count of
// sub-packets and a 4-byte error. All numbers big-endian.
#include "NetworkServices.h"

#include "ByteReader.h"
#include "ByteWriter.h"
#include "WireError.h"

#include <string>

namespace netservices {
namespace {

constexpr std::uint32_t magic = 0xDEADBEEF;
constexpr std::uint32_t version = 0x13000000; // 19.0.0.0.0
constexpr std::uint8_t headerSize = 13;        // magic, length, version, service count, flags

enum Service : std::uint16_t { authentication = 1, encryption = 2, integrity = 3, supervisor = 4 };
enum SubPacket : std::uint16_t { text = 0, raw = 1, ub1 = 2, ub2 = 3, versionNumber = 5, status = 6 };

constexpr std::uint16_t supervisorOk = 0x1F;
constexpr std::uint16_t clientToServer = 0xE0E1;
constexpr std::uint16_t authenticationNotRequired = 0xFCFF;
constexpr std::uint8_t tlsAuthenticationId = 2;
constexpr std::string_view tlsAuthenticationName = "tcps";
constexpr std::uint8_t noAlgorithm = 0;
// The most services an answer may list, and sub-packets a service may have.
constexpr std::uint16_t maximumServices = 8;
constexpr std::uint16_t maximumSubPackets = 32;

void beginService(thinwire::ByteWriter &out, Service service, std::uint16_t subPackets)
{
    out.putU16(service);
    out.putU16(subPackets);
    out.putU32(0); // no error
}

void putSubPacket(thinwire::ByteWriter &out, SubPacket type, thinwire::ByteView data)
{
    out.putU16(std::uint16_t(data.size()));
    out.putU16(type);
    out.putBytes(data);
}

void putVersion(thinwire::ByteWriter &out)
{
    thinwire::ByteWriter data;
    data.putU32(version);
    putSubPacket(out, versionNumber, data.bytes());
}

void putNumber16(thinwire::ByteWriter &out, SubPacket type, std::uint16_t value)
{
    thinwire::ByteWriter data;
    data.putU16(value);
    putSubPacket(out, type, data.bytes());
}

// Encryption and integrity: the version, and an empty list of algorithms.
void putNoAlgorithms(thinwire::ByteWriter &out, Service service)
{
    beginService(out, service, 2);
    putVersion(out);
    const std::uint8_t none[] = {noAlgorithm};
    putSubPacket(out, raw, none);
}

} // namespace

thinwire::Bytes offer(const std::uint8_t (&connectionId)[8])
{
    thinwire::ByteWriter services;
    // The supervisor: the version, the connection id and the services listed.
    beginService(services, supervisor, 3);
    putVersion(services);
    putSubPacket(services, raw, connectionId);
    thinwire::ByteWriter list;
    list.putU32(magic);
    list.putU16(ub2);
    const std::uint16_t listed[] = {authentication, encryption, integrity, supervisor};
    list.putU32(std::uint32_t(std::size(listed)));
    for (const std::uint16_t service : listed)
        list.putU16(service);
    putSubPacket(services, raw, list.bytes());
    // Authentication: not required; the TLS method is the one named, as
    // clients that speak TCPS do.
    beginService(services, authentication, 5);
    putVersion(services);
    putNumber16(services, ub2, clientToServer);
    putNumber16(services, status, authenticationNotRequired);
    const std::uint8_t tlsId[] = {tlsAuthenticationId};
    putSubPacket(services, ub1, tlsId);
    putSubPacket(services, text, thinwire::viewOf(tlsAuthenticationName));
    putNoAlgorithms(services, encryption);
    putNoAlgorithms(services, integrity);

    thinwire::ByteWriter out;
    out.putU32(magic);
    out.putU16(std::uint16_t(headerSize + services.bytes().size()));
    out.putU32(version);
    out.putU16(4);
    out.putU8(0);
    out.putBytes(services.bytes());
    return out.take();
}

// Each service's sub-packets are read past by their lengths; what matters
// is each service's error, the supervisor's status, and that no algorithm
// was chosen for encryption or integrity.
int refusalIn(thinwire::ByteView answer)
{
    thinwire::ByteReader reader(answer);
    if (reader.takeU32() != magic)
        throw thinwire::WireError("network services answer without its magic number");
    reader.takeU16(); // length
    reader.takeU32(); // version
    const std::uint16_t count = reader.takeU16();
    reader.takeU8(); // flags
    if (count > maximumServices)
        throw thinwire::WireError("network services answer of " + std::to_string(count) + " services");
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::uint16_t service = reader.takeU16();
        const std::uint16_t subPackets = reader.takeU16();
        const std::uint32_t error = reader.takeU32();
        if (error != 0)
            return int(error);
        if (subPackets > maximumSubPackets)
            throw thinwire::WireError("network service with " + std::to_string(subPackets) + " parts");
        for (std::uint16_t part = 0; part < subPackets; ++part) {
            const std::uint16_t length = reader.takeU16();
            const std::uint16_t type = reader.takeU16();
            thinwire::ByteReader data(reader.takeBytes(length));
            if (service == supervisor && type == status && data.takeU16() != supervisorOk)
                throw thinwire::WireError("network services: the supervisor's status is not OK");
            // The algorithm chosen: any but none means the server insists.
            if ((service == encryption || service == integrity) && type == raw && length == 1
                && data.takeU8() != noAlgorithm)
                return 12660;
        }
    }
    return 0;
}

} // namespace netservices
