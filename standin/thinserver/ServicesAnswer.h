// The network-services negotiation (the payload that begins DE AD BE EF) as a
// server answers it: the client lists supervisor, authentication, encryption
// and data integrity, each with the drivers it has; the server answers every
// service in one DATA packet. Thin clients offer no drivers. A server that
// requires none answers "nothing chosen" and the session goes on; one that
// requires encryption fails the encryption service with ORA-12660.
// Worker thread of the connection.
#pragma once

#include "ByteReader.h"
#include "TtcOut.h"

#include <cstdint>
#include <vector>

namespace standin {

// True when what `reader` has left begins with the negotiation's magic
// number; reads nothing.
bool isServicesOffer(const thinwire::ByteReader &reader);

// Reads the whole offer and returns the services it lists, in its order.
// Throws ProtocolViolation for an offer whose lengths do not add up, and
// thinwire::WireError when it ends early.
std::vector<std::uint16_t> readServicesOffer(thinwire::ByteReader &reader);

// The answer of a server that requires no service: supervisor accepted,
// no authentication adapter, no encryption and no checksum chosen.
TtcOut servicesAccepted();

// The answer of a server that requires encryption from a client offering none.
TtcOut encryptionRefused();

} // namespace standin
