// The thin client's real code, driven the way the session drives it, against
// a server on 127.0.0.1: the fuzz target and the recorder share these steps.
// Each throws what the code under test throws; Failure and
// thinwire::WireError are the expected ways for a hostile answer to end.
// Threads: the caller's (it plays the worker).
#pragma once

#include "FuzzInput.h"
#include "thin/TtcCapabilities.h"
#include "thin/TtcExchange.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace fuzz {

// Short limits, so that a silent server ends a run quickly.
constexpr unsigned connectTimeoutMs = 300;
constexpr unsigned callTimeoutMs = 25;

// NetChannel::open to 127.0.0.1:<port>/<service>, as an exchange with the
// call timeout set.
std::unique_ptr<TtcExchange> openExchange(std::uint16_t port, const QString &service);

// The negotiation and the password logon.
ttc::Negotiated logOn(TtcExchange &exchange, std::uint16_t port, const QString &user, const QString &password);

// Two queries, the second on the same exchange when the first left the
// session usable, as the session would run them; the cursors of the first
// ride on the second's execute. Returns how each ended: "rows: <n>" or the
// failure's text.
QStringList runQueries(TtcExchange &exchange, const ttc::Negotiated &negotiated);

// One whole run of the fuzz target's input (service FUZZ), the segments
// served elsewhere.
void runStage(const FuzzInput &input, std::uint16_t port);

} // namespace fuzz
