// What a caller asks of a connection besides statements: the server's
// release, a round trip to check it is alive, and breaking off the call
// that runs on it.
#include "Exports.h"

#include "Call.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

using namespace oci;
using namespace standin;

namespace {

constexpr ub4 OCI_SRVRELEASE2_CACHED = 1;
constexpr std::string_view releaseText =
    "Oracle Database 19c Enterprise Edition Release 19.0.0.0.0 - Production\nVersion 19.19.0.0.0";
// 19.19.0.0.0 as the client packs a release from 18c on: major, release,
// update, port release and port update in 8, 8, 4, 8 and 4 bits.
constexpr ub4 releaseNumber = (19u << 24) | (19u << 16);

// The link of a service context or server handle, which OCIBreak and
// OCIReset take alike.
Connection &linkOf(Call &call, void *hndlp)
{
    const Handle *found = call.state().handles.find(hndlp);
    if (!found || (found->type != HTYPE_SVCCTX && found->type != HTYPE_SERVER))
        raiseInvalidHandle("a service context or server handle is expected");
    Connection *connection = call.handleOfType(hndlp, found->type).link();
    if (!connection)
        raise(1012);
    return *connection;
}

} // namespace

sword OCIServerRelease2(void *hndlp, Error *errhp, OraText *bufp, ub4 bufsz, ub1 hndltype, ub4 *version, ub4 mode)
{
    return runCall("OCIServerRelease2", nullptr, [&](Call &call) {
        call.note("mode=" + std::to_string(mode));
        call.useErrorHandle(errhp);
        if (hndltype != HTYPE_SVCCTX && hndltype != HTYPE_SERVER)
            raiseInvalidHandle("a service context or server handle is expected");
        const Connection *connection = call.handleOfType(hndlp, hndltype).link();
        if (!connection)
            raise(1012);
        if (!version || (mode != DEFAULT && mode != OCI_SRVRELEASE2_CACHED))
            raise(24300);
        // The cached mode reads no text; otherwise the server is asked.
        if (mode == DEFAULT) {
            connection->requireAlive();
            if (!bufp || bufsz == 0)
                raise(24328);
            const std::size_t length = std::min<std::size_t>(releaseText.size(), bufsz - 1);
            std::memcpy(bufp, releaseText.data(), length);
            bufp[length] = '\0';
        }
        *version = releaseNumber;
        return SUCCESS;
    });
}

sword OCIPing(SvcCtx *svchp, Error *errhp, ub4 mode)
{
    return runCall("OCIPing", &StandinCounters::pings, [&](Call &call) {
        call.useErrorHandle(errhp);
        auto &svc = call.handle<SvcCtxHandle>(svchp);
        if (mode != DEFAULT)
            raise(24300);
        const Login &login = begunLogin(svc);
        login.connection->requireAlive();
        return SUCCESS;
    });
}

sword OCIBreak(void *hndlp, Error *errhp)
{
    return runCall("OCIBreak", &StandinCounters::breaks, [&](Call &call) {
        call.reachBusyConnections();
        call.useErrorHandle(errhp);
        Connection &connection = linkOf(call, hndlp);
        // With nothing running there is nothing to break.
        if (connection.busy) {
            connection.breakRequested = true;
            call.state().wakeup.notify_all();
            call.note("interrupts");
        }
        return SUCCESS;
    });
}

sword OCIReset(void *hndlp, Error *errhp)
{
    return runCall("OCIReset", nullptr, [&](Call &call) {
        call.useErrorHandle(errhp);
        linkOf(call, hndlp).breakRequested = false;
        return SUCCESS;
    });
}
