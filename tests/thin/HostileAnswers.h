// For tests and benchmarks: a server's answers made hostile for
// HostileListener's rewrites, from what the protocol stand-in server sends
// once a session is accepted (version 319: 4-byte packet lengths).
// Any thread (pure functions).
#pragma once

#include "Bytes.h"
#include "HostileListener.h"

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <optional>

namespace hostile {

// The stand-in's row header with neither bit vector nor row id, and the
// first row's message type after it.
extern const QByteArray rowsStart;

// The wire library's bytes as Qt's.
QByteArray bytesOf(const thinwire::Bytes &bytes);

// A DATA packet around `payload`.
QByteArray dataPacket(const QByteArray &payload, std::uint16_t flags = 0);

// A rewrite of the payload of the server's DATA packets: `change` gives the
// new payload, or nullopt for a packet it does not touch.
HostileScript::Rewrite onPayload(std::function<std::optional<QByteArray>(const QByteArray &)> change);

// The describe's column count (a UB4 after the message type, an empty
// cursor and the row size) set to `count`, in a describe of `columns`.
HostileScript::Rewrite describedColumns(std::uint32_t columns, const QByteArray &count);

// The first row's header given a bit vector of the one byte `bits`.
HostileScript::Rewrite bitVectorOf(char bits);

// The answer up to its first cell, then `cell` where the cell's bytes were.
HostileScript::Rewrite firstCellAs(const QByteArray &cell);

// A DATA packet of one 8,000-byte chunk of a long value: sent again and
// again, the value never ends.
QByteArray endlessChunk();

} // namespace hostile
