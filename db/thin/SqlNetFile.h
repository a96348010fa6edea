// The settings of sqlnet.ora that a thin connect follows: the domain of
// unqualified aliases (NAMES.DEFAULT_DOMAIN), keepalive (SQLNET.EXPIRE_TIME),
// the TCP connect's time limit (TCP.CONNECT_TIMEOUT) and the whole
// connect's (SQLNET.OUTBOUND_CONNECT_TIMEOUT); a descriptor's own values
// come first. Other parameters are the client library's business and are
// passed over. Threads: any; reads the file on each call.
#pragma once

#include "ConnectTiming.h"

#include <QString>
#include <QStringList>

struct SqlNetSettings
{
    QString file;          // the sqlnet.ora read; empty: none
    QString defaultDomain; // without a leading dot; empty: none
    ConnectTiming timing;  // as a DESCRIPTION's defaults
};

// The settings of the first of `paths` that exists, read with the care of
// tnsnames.ora (regular files only, 1 MiB at most, never blocking); a file
// that is there but not read that way is passed over, and logged. Throws
// Failure (ORA-12154, naming the file and the parameter) for a value that
// is not one.
SqlNetSettings readSqlNetSettings(const QStringList &paths);
