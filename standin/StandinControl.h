// Control interface of the stand-in client library, for tests, benchmarks and
// the demo. The program never calls these: it only sees the client entry
// points. A test links the stand-in (or looks these up with dlsym) and steers
// the sample database, injects faults and reads the counters.
#pragma once

#include <cstddef>

// What the sample instance answers, for whoever writes a test against it:
// - connect identifiers "" and "TORVELAN" (any case); others ORA-12154;
// - accounts system/manager (reads DBA_ and V$ views), scott/tiger (reads
//   neither: ORA-00942), locked/locked (ORA-28000), expiring/expiring (logs on
//   with OCI_SUCCESS_WITH_INFO and ORA-28002); user names in any case;
// - the four monitoring statements, the activity window's sessions statement
//   and its statement-text query (any plain literal as the SQL id; no rows
//   for an id not in the sample's shared pool), the history's four (the
//   identity TORVELAN/torvelan, DBID 2841976153; the files' autoextend
//   maxima; the temporary use; the sessions counted), "select * from torvelan_types
//   order by id" and "select level n from dual connect by level <= 10000",
//   byte for byte with CR LF after every line; other text fails with
//   ORA-00942 or ORA-00900;
// - in v$session, the sample's blocking chain: SID 142 blocks 151 and 63,
//   and 63 blocks 96; SIDs 35, 57 and 163 run no statement; SIDs 1 to 10
//   are background processes.
// Misuse (OCI_INVALID_HANDLE, or an ORA error only a faulty caller gets, such
// as ORA-24338, ORA-24374 or ORA-01010) is counted: freeing a null or freed
// handle, and ending a session through a service context whose session
// handle was freed, among others. So is freeing a session
// still begun or a server still attached while the connection is alive, and
// freeing an environment that still has a statement not released, a live
// session or server, or a thread key not destroyed (the environment then
// stays). An environment takes its error handles and descriptors along, and
// once a connection is lost, its session, server and statements too (as leak
// warnings). With STANDIN_OCI_LEAKS_REPORT set, handles and thread keys still
// live at unload are reported on stderr in one line.
//
// Threads: a call that waits for the server (an injected delay) lets other
// threads in meanwhile. OCIBreak on its service context ends it with
// ORA-01013 and the connection stays usable; a break with nothing running does
// nothing. Another call on a busy connection waits its turn in an environment
// created with OCI_THREADED and collides (ORA-03127, misuse) in any other.
// Attribute calls never wait.
//
// ODPI-C's first context creates a process-wide environment with an error
// handle and a thread key that it never frees (two handles and one key with
// ODPI-C 4.6): a test counts liveHandles and liveThreadKeys against a
// baseline taken right after that first context. Thread keys need
// OCIThreadProcessInit first, as the client demands.

// The library is built with hidden symbols; these are among the few it shows.
#define STANDIN_CONTROL_API __attribute__((visibility("default")))

extern "C" {

// Round trips and misuse seen since the last standinReset().
struct StandinCounters {
    long attach;       // OCIServerAttach calls
    long logon;        // OCISessionBegin calls
    long execute;      // OCIStmtExecute calls
    long fetch;        // OCIStmtFetch2 calls
    long rollback;     // OCITransRollback calls
    long sessionEnd;   // OCISessionEnd calls
    long detach;       // OCIServerDetach calls
    long prepare;      // OCIStmtPrepare2 calls
    long release;      // OCIStmtRelease calls
    long misuse;       // rules broken: calls answered with OCI_INVALID_HANDLE or a misuse
                       // error, and frees the client did but a correct caller avoids
    long liveHandles;  // handles and descriptors allocated and not yet freed (environments included;
                       // see above for ODPI-C's own environment)
    long liveStatements; // statements prepared and not yet released
    long liveSessions; // sessions begun and not yet ended
    long leakWarnings; // what the client had to clean up for the caller: a session or server
                       // freed after its connection was lost, a parameter still live at
                       // release, a server, service context, session or statement handle
                       // freed with its environment
    long breaks;       // OCIBreak calls (whether or not a call was running)
    long pings;        // OCIPing calls
    long liveThreadKeys; // thread keys made and not yet destroyed
    long fetchRoundTrips; // OCIStmtFetch2 calls that went to the server: the rows asked for were
                          // neither prefetched with the execute (OCI_ATTR_PREFETCH_ROWS, default 1)
                          // nor brought by an earlier round trip, and the server had not yet
                          // said the result was done. Each brings the missing rows plus the
                          // prefetch count.
};

// Clears the counters, the trace, the last statement and every fault. Handles
// still alive stay alive and keep counting.
STANDIN_CONTROL_API void standinReset(void);

// Replaces the fault set with the one described by `faultText` (see below); an empty
// text or NULL clears it. Returns 0, or -1 when the text does not parse (the
// fault set is then unchanged). The environment variable STANDIN_OCI_FAULTS,
// read once when the library loads, sets the initial fault set the same way.
//
// Entries are separated by ';'. An error is given by its ORA number.
//   attach=12541                 server attach fails with ORA-12541
//   attachDelayMs=2000           server attach waits that long first
//   logon=1017                   every session begin fails with that error
//   execute:<object>=942         executing a statement that reads <object>
//                                (matched case-insensitively in the text, e.g.
//                                v$datafile) fails with that error
//   fetch:<object>=3113@<rows>   fetching from such a statement fails with that
//                                error once <rows> rows have been delivered
//   define:<object>=4030         defining a column of such a statement fails
//                                with that error
//   executeDelayMs:<object>=500  executing such a statement waits that long first
//   fetchDelayMs:<object>=500    every fetch from such a statement waits that long
//                                first (each delay ends early: with ORA-01013
//                                when OCIBreak comes, with ORA-03156 once it
//                                outlasts the service context's call timeout)
//   rollback=3113                transaction rollback fails
//   sessionEnd=3114              session end fails
//   sessionEndDelayMs=2000       a session end that succeeds waits that long
//                                first (ending early as the statement delays
//                                do; the session then stays begun)
//   detach=3114                  server detach fails
//   describeChars:<object>=<n>   the describe of such a statement says its text
//                                columns hold <n> bytes (one a character),
//                                whatever their values: a client sizing its
//                                buffers from it has values cut (ORA-01406)
//   sessions=<count>             v$session holds <count> generated sessions in
//                                place of the sample ones
//   clientVersion=11.1           OCIClientVersion reports that release in place
//                                of 19.19 (given in STANDIN_OCI_FAULTS, it is in
//                                force before a caller can check the release)
STANDIN_CONTROL_API int standinConfigure(const char *faultText);

STANDIN_CONTROL_API void standinCounters(struct StandinCounters *out);

// The text of the last statement prepared, byte for byte (empty when none).
// Valid until the next prepare or reset.
STANDIN_CONTROL_API const char *standinLastStatement(void);

// The call trace since the last reset, one call a line ("OCIServerAttach
// db=TORVELAN -> 0"); empty unless standinTrace(1) was called. Passwords are
// never traced.
STANDIN_CONTROL_API void standinTrace(int on);
STANDIN_CONTROL_API const char *standinTraceText(void);

} // extern "C"
