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
// Keys of statements (<object> matches case-insensitively inside the text):
//   execute:<object>=<code>          the execute fails with ORA-<code>
//   fetch:<object>=<code>@<rows>     the fetch fails after <rows> rows
//   executeDelayMs:<object>=<ms>     the execute takes that long; a break ends it
//   fetchDelayMs:<object>=<ms>       every fetch takes that long; a break ends it
//   drop:<object>=<rows>             the server closes the connection at the
//                                    round trip that would send row <rows>+1
//                                    (<rows> at least 1)
//   sessions=<count>                 v$session holds <count> made-up rows
//   describeType:<object>=<type>     the statement's first column is described
//                                    with Oracle type number <type> (e.g. 112,
//                                    CLOB); its cells are sent as before
// Wrong passwords and expiring accounts need no fault: the accounts of the
// sample instance (standin/Accounts.cpp) include "expiring"/"expiring".
#pragma once

#include "FaultSet.h"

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
    std::vector<StatementAmount> dropAfterRows;
    std::vector<StatementAmount> describeTypes;
    FaultSet statements; // execute, fetch, delays and sessions only
};

// Empty when `text` does not parse.
std::optional<NetFaults> parseNetFaults(std::string_view text);

} // namespace standin
