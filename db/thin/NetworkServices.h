// The network-services negotiation a listener asks for when its ACCEPT does
// not say "no services": the client lists what it offers (supervisor,
// authentication, encryption, integrity) and the server answers per service.
// Thin mode offers no encryption or integrity algorithm, so a server that
// requires either refuses here, and one that only requests them goes on in
// the clear, as with the public thin clients.
// Threads: any; plain functions over bytes.
#pragma once

#include "Bytes.h"

#include <cstdint>

namespace netservices {

// The payload of the DATA packet that offers the services, for a client
// whose connection id is `connectionId`.
thinwire::Bytes offer(const std::uint8_t (&connectionId)[8]);

// What the server answered: 0 when the session may go on in the clear,
// otherwise the Oracle error a service refused with (ORA-12660 when the
// server requires encryption or integrity). Throws WireError on an answer
// that breaks the negotiation's format.
int refusalIn(thinwire::ByteView answer);

} // namespace netservices
