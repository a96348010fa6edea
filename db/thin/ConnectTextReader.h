// The database text of the connection panel, or a tnsnames.ora alias's
// entry, read into the descriptions a thin session may try: Easy Connect
// (Plus), a DESCRIPTION or DESCRIPTION_LIST, or an alias looked up in
// tnsnames.ora. Every host, port and name is checked here, so a descriptor
// written from them later cannot carry a parameter the text did not give.
// Threads: any; reads only the files the environment names.
#pragma once

#include "ConnectTarget.h"
#include "SqlNetFile.h"

// `text` (trimmed, not empty) as written, or the alias it names (with
// sqlnet.ora's default domain added to a name without one). The timing
// sqlnet.ora gives and the client's identity are not filled in. Throws
// Failure as resolveConnectTarget tells.
ConnectTarget readConnectText(const QString &text, const ConnectEnvironment &environment,
                              const SqlNetSettings &settings);
