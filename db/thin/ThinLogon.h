// The start of a thin session after the ACCEPT: the protocol and data-type
// negotiation, then the password logon in two phases (O5LOGON: the server
// sends its verifier's salt and its half of a session key, the client
// answers with its half and the password encrypted under the combined key;
// the password never travels in clear).
// Threads: the worker's.
#pragma once

#include "ConnectTarget.h"
#include "TtcCapabilities.h"
#include "TtcExchange.h"

#include <QString>

// Negotiates with the server; what both sides settled on.
ttc::Negotiated negotiate(TtcExchange &exchange);

// Logs `user` on with `password`, telling the server who the client is
// (the program, machine and operating-system user `client` names). Returns
// the logon's warning ("ORA-28002: ..."), or an empty text. Throws Failure:
// the server's error (ORA-01017 as sent), a verifier kind this session does
// not know, or a server that did not prove it knows the password.
QString logOnWithPassword(TtcExchange &exchange, const QString &user, const QString &password,
                          const ConnectTarget &client);
