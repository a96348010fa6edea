// The listener's part of a connection: the CONNECT packet and its answer
// (ACCEPT, REFUSE, REDIRECT or RESEND), and, when the ACCEPT asks for it, the
// network-services negotiation: answered with nothing chosen, or, when the
// server demands native network encryption, refused to a client offering
// none. Worker thread of the connection.
#pragma once

#include "EventLog.h"
#include "NetFaults.h"
#include "PacketChannel.h"

#include <optional>

namespace standin {

struct ConnectPhaseSetup {
    const NetFaults &faults;
    EventLog &log;
    // The port a REDIRECT names; 0 on the listener that serves.
    int redirectPort = 0;
};

// The session may start: the negotiated version and SDU are in effect on the
// channel.
struct AcceptedConnection {
    int version = 0;
    bool endOfRequestOffered = false; // the ACCEPT's flag: the client may ask for it
};

// Empty when the connection was refused, redirected or failed the encryption
// negotiation (the caller then waits for the client to close). Throws
// ProtocolViolation for a malformed CONNECT.
std::optional<AcceptedConnection> runConnectPhase(PacketChannel &channel, const ConnectPhaseSetup &setup);

} // namespace standin
