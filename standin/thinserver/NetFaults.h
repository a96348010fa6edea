// The faults the protocol stand-in server injects, from `--faults` and the
// environment variable STANDIN_NET_FAULTS (both apply, the option last).
//
// The text is "key=value" entries separated by ';', like the stand-in client
// library's STANDIN_OCI_FAULTS; anything unknown or malformed rejects the
// whole text. Keys of the listener and the logon:
//   refuse=<code>           every CONNECT gets REFUSE with (ERR=<code>), e.g. 12519
//   redirect=1              the main listener answers REDIRECT to a second
//                           listener on another loopback port, which serves
//   redirect=overflow       the same in the form listeners send (the only one
//                           python-oracledb 1.2.1 reads): a REDIRECT that
//                           gives only the length, then a DATA packet with
//                           the address, a NUL and the client's connect data
//   acceptDelayMs=<ms>      the ACCEPT comes that late
//   resend=1                the first CONNECT of each connection gets RESEND
//   encryption=required     the server demands native network encryption: the
//                           ACCEPT asks for the advanced networking exchange
//                           and its answer fails with ORA-12660, as a server
//                           with SQLNET.ENCRYPTION_SERVER=REQUIRED answers a
//                           client that offers no encryption
//   verifier=11g            logons use the 11g (SHA-1) verifier, not the 12c one
//   services=wanted         the ACCEPT asks for the network-services exchange
//                           without requiring any service, as a server with
//                           encryption REQUESTED does, and answers the
//                           client's offer with nothing chosen. With
//                           services=off (the default) the ACCEPT says
//                           services are off, as most servers' do, and an
//                           offer sent all the same is answered alike
//   acceptVersion=<n>       the ACCEPT grants at most version <n>: 314 (an
//                           11.2 server's, 2-byte lengths), 315 (4-byte
//                           lengths, no flags word), 318 (the flags word) or
//                           319 (the default)
//   sdu=<bytes>             the ACCEPT grants at most this SDU (512 and up),
//                           e.g. 2048, so rows and values split across packets
//   fieldVersion=<n>        the TTC field version the server offers, from 6
//                           (11.2) to 24 (23ai, 23.4); 8 (12.2) by default.
//                           At 24 an ACCEPT of version 319 offers the
//                           end-of-request message, and a client that
//                           announces it gets every answer ended with it
//   charset=<name>          the database character set the protocol answer
//                           and the describes name: AL32UTF8 (the default)
//                           or WE8MSWIN1252. Text still goes in AL32UTF8, the
//                           character set the client asked for, as a server
//                           converts it
//   ncharset=<name>         the national character set: AL16UTF16 (the
//                           default) or UTF8
// Keys of every answer, as real servers vary them:
//   bitVectors=1            a row that repeats cells of the row before it
//                           (the last one sent, also in an earlier answer)
//                           leaves them out under a bit vector message; a
//                           fetch answer whose first row repeats starts with it
//   bitVectors=header       the same, but the first row of an answer has its
//                           bit vector inside the row header before it
//   longValues=chunked      every text cell in the chunked long form (0xFE,
//                           chunks of a few bytes, a zero length)
//   piggybacks=<kinds>      each call's end comes after server piggybacks of
//                           these kinds, ','-separated: cache (query cache
//                           invalidation), pid (OS process id), trace (trace
//                           event), sync (session state), ltxid (logical
//                           transaction id), extsync (extended sync); 1: all
//   status=1                commit, rollback, ping and logoff are answered
//                           with the status message, not the error message
//   control=1               a CONTROL packet follows each execute's answer,
//                           between calls, as a Connection Manager or a
//                           draining server sends it
// Keys of statements (<object> matches case-insensitively inside the text):
//   execute:<object>=<code>          the execute fails with ORA-<code>
//   fetch:<object>=<code>@<rows>     the fetch fails after <rows> rows
//   executeDelayMs:<object>=<ms>     the execute takes that long; a break ends it
//   fetchDelayMs:<object>=<ms>       every fetch takes that long; a break ends it
//   drop:<object>=<rows>             the server closes the connection at the
//                                    round trip that would send row <rows>+1
//                                    (<rows> at least 1)
//   sessions=<count>                 v$session holds <count> made-up rows
//   serverBreak:<object>=<code>@<rows>
//                                    the server breaks the fetch that would
//                                    take the rows past <rows>: part of the
//                                    answer, its break marker, after the
//                                    client's reset its own, then ORA-<code>
//                                    as the fetch's answer
//   breakResets=<n>                  every break (the client's or the
//                                    server's) ends with <n> reset markers
//                                    from the server, not one, as some
//                                    servers send
//   describeType:<object>=<type>     the statement's first column is described
//                                    with Oracle type number <type> (e.g. 112,
//                                    CLOB); its cells are sent as before
// Wrong passwords and expiring accounts need no fault: the accounts of the
// sample instance (standin/Accounts.cpp) include "expiring"/"expiring".
#pragma once

#include "FaultSet.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace standin {

struct NetFaults {
    int refuseCode = 0; // 0: connects are accepted
    bool redirect = false;
    bool redirectOverflow = false; // the address in a DATA packet of its own
    int acceptDelayMs = 0;
    bool resendFirstConnect = false;
    bool demandEncryption = false;
    bool wantServices = false;
    bool verifier11g = false;
    std::uint16_t acceptVersion = 319;
    std::uint32_t sdu = 0; // 0: the client's
    std::uint8_t fieldVersion = 8;
    std::uint16_t databaseCharset = 873;  // AL32UTF8
    std::uint16_t nationalCharset = 2000; // AL16UTF16
    bool bitVectors = false;
    bool vectorsInHeaders = false;
    bool chunkedText = false;
    enum Piggyback : unsigned {
        cacheInvalidation = 1,
        processId = 2,
        traceEvent = 4,
        sessionSync = 8,
        transactionId = 16,
        extendedSync = 32,
        allPiggybacks = 63,
    };
    unsigned piggybacks = 0; // Piggyback bits
    bool statusMessages = false;
    bool control = false;
    int breakResets = 1;
    std::vector<StatementFault> serverBreaks; // code and afterRows, as fetch faults
    std::vector<StatementAmount> dropAfterRows;
    std::vector<StatementAmount> describeTypes;
    FaultSet statements; // execute, fetch, delays and sessions only
};

// Empty when `text` does not parse.
std::optional<NetFaults> parseNetFaults(std::string_view text);

} // namespace standin
