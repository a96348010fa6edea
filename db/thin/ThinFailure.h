// The failures of the thin session, worded as the client-library path words
// them: "SQL Error: " and the text, the ORA number read from the text's
// start, and whether the session is gone. Threads: any.
#pragma once

#include "Failure.h"

#include <QString>
#include <cstdint>
#include <string>

// `text` as "SQL Error: <text>", its ORA number taken from an "ORA-nnnnn:"
// start (0 without one).
Failure thinFailure(const QString &text, bool sessionLost = false);

// The peer closed or reset the link (ORA-03113): the session is gone.
Failure linkLost();

// The peer stopped answering where an answer was due (ORA-03135): the
// session is gone.
Failure linkSilent();

// The server's bytes broke the protocol (`what` says where): the session
// cannot go on.
Failure badPacket(const std::string &what);

// The error a call ended with, as the server sent it ("ORA-nnnnn: ..."),
// with its number; a lost session when the number means one. The user's
// cancel (ORA-01013) in the client library's words.
Failure serverFailure(std::uint32_t errorNumber, const QString &errorText);
