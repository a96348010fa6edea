// The Oracle client library and the one ODPI-C context of the process. The
// only place that knows how the library is found.
// Threads: any; the first call that finds the library creates the context
// under a lock, the worker's logon in practice.
#pragma once

struct dpiContext;

namespace ClientLibrary {

// The process's ODPI-C context over the client library, creating it on the
// first call: the library is looked for under every known name through the
// system loader (LD_LIBRARY_PATH), then as $ORACLE_HOME/lib/<name>, the
// environment being read on each call; it must offer every entry point the
// program's paths need; ODPI-C is then handed its directory. A failure throws
// Failure, closes what the search opened and leaves no context, so the next
// call searches again; a context once created lives as long as the process.
dpiContext *context();

} // namespace ClientLibrary
