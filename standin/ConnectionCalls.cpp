// Attaching to the server, logging on and off, rolling back and detaching,
// with the order the client demands between them.
#include "Exports.h"

#include "Accounts.h"
#include "Call.h"

#include <cctype>
#include <string>

using namespace oci;
using namespace standin;

namespace {

// The sample instance answers the default database and its own alias.
bool reachesSampleDatabase(const std::string &identifier)
{
    // An empty identifier means the default database.
    if (identifier.empty())
        return true;
    std::string upper = identifier;
    for (char &c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The alias is compared upper-cased, so any letter case matches.
    return upper == "TORVELAN";
}

} // namespace

sword OCIServerAttach(Server *srvhp, Error *errhp, const OraText *dblink, sb4 dblink_len, ub4 mode)
{
    return runCall("OCIServerAttach", &StandinCounters::attach, [&](Call &call) {
        // The error handle is mandatory here: a null one is refused as an invalid handle.
        call.useErrorHandle(errhp);
        auto &server = call.handle<ServerHandle>(srvhp);
        // A negative length, or a null name with a positive length, raises ORA-01010.
        if (dblink_len < 0 || (!dblink && dblink_len > 0))
            raise(1010);
        const std::string identifier(reinterpret_cast<const char *>(dblink), static_cast<std::size_t>(dblink_len));
        call.note("db=" + identifier);
        if (mode != DEFAULT)
            raise(24300);
        Connection &connection = *server.connection;
        if (connection.attached)
            raise(24309);
        // The simulated delay comes first, then an injected fault, then the name check, so an
        // unknown alias still costs the delay.
        if (const int cut = call.serverWork(connection, call.state().faults.attachDelayMs))
            raise(cut);
        if (call.state().faults.attach)
            raise(call.state().faults.attach);
        if (!reachesSampleDatabase(identifier))
            raise(12154);
        // A successful attach also clears a dead mark left by an earlier lost link.
        connection.attached = true;
        connection.dead = false;
        return SUCCESS;
    });
}

sword OCIServerDetach(Server *srvhp, Error *errhp, ub4 mode)
{
    return runCall("OCIServerDetach", &StandinCounters::detach, [&](Call &call) {
        call.useErrorHandle(errhp);
        Connection &connection = *call.handle<ServerHandle>(srvhp).connection;
        if (mode != DEFAULT)
            raise(24300);
        if (!connection.attached)
            raise(1010);
        if (call.state().faults.detach)
            connection.failWith(call.state().faults.detach);
        connection.requireAlive();
        // Detaching while sessions are still open on the connection raises ORA-01010.
        if (connection.sessions > 0)
            raise(1010);
        connection.attached = false;
        return SUCCESS;
    });
}

sword OCISessionBegin(SvcCtx *svchp, Error *errhp, Session *usrhp, ub4 credt, ub4 mode)
{
    return runCall("OCISessionBegin", &StandinCounters::logon, [&](Call &call) {
        call.useErrorHandle(errhp);
        auto &svc = call.handle<SvcCtxHandle>(svchp);
        auto &session = call.handle<SessionHandle>(usrhp);
        call.note("user=" + session.user);
        // STMT_CACHE is the only mode bit accepted.
        if (mode & ~STMT_CACHE)
            raise(24300);
        // The session must already be set on the service context, and the service context must
        // have a connection through its server.
        if (credt != CRED_RDBMS || !svc.connection || svc.session != &session)
            raise(24312);
        if (session.login->begun)
            raise(24313);
        svc.connection->requireAlive();

        const int injected = call.state().faults.logon;
        const LogonVerdict verdict = checkLogon(session.user, session.password);
        // The password is forgotten right after the check, whether the logon succeeds or not.
        session.forgetPassword();
        // Only 0 and 28002 open a session. Example: LOCKED with "locked" gives 28000 and is
        // refused.
        session.login->refused = injected || (verdict.code != 0 && verdict.code != 28002);
        if (injected)
            svc.connection->failWith(injected);
        if (session.login->refused)
            raise(verdict.code);
        call.state().sessionBegun(*session.login, svc.connection, verdict.privileged);
        // An expiring password still opens the session and returns SUCCESS_WITH_INFO with
        // ORA-28002 on the error handle.
        if (verdict.code == 28002) {
            call.inform(28002);
            return SUCCESS_WITH_INFO;
        }
        return SUCCESS;
    });
}

sword OCISessionEnd(SvcCtx *svchp, Error *errhp, Session *usrhp, ub4 mode)
{
    return runCall("OCISessionEnd", &StandinCounters::sessionEnd, [&](Call &call) {
        call.useErrorHandle(errhp);
        auto &svc = call.handle<SvcCtxHandle>(svchp);
        // A null session means the one set on the service context.
        const std::shared_ptr<Login> login = usrhp ? call.handle<SessionHandle>(usrhp).login : svc.login;
        if (mode != DEFAULT)
            raise(24300);
        // ODPI-C ends a session whose begin was refused, and the client lets it.
        if (login && login->refused)
            raiseAnswer(1012);
        // After a failed detach ODPI-C runs its close again, ending the session
        // it ended already; on a lost link the client only says so.
        if (login && !login->begun && login->connection && login->connection->dead)
            raiseAnswer(3114);
        if (!login || !login->begun)
            raise(1012);
        if (call.state().faults.sessionEnd)
            login->connection->failWith(call.state().faults.sessionEnd);
        login->connection->requireAlive();
        // The simulated end-of-session work is cut short by the service context's call timeout,
        // when one is set.
        if (const int cut = call.serverWork(*login->connection, call.state().faults.sessionEndDelayMs,
                                            svc.callTimeoutMs))
            raise(cut);
        call.state().sessionEnded(*login);
        return SUCCESS;
    });
}

sword OCITransRollback(SvcCtx *svchp, Error *errhp, ub4 flags)
{
    return runCall("OCITransRollback", &StandinCounters::rollback, [&](Call &call) {
        call.useErrorHandle(errhp);
        const Login &login = begunLogin(call.handle<SvcCtxHandle>(svchp));
        if (flags != DEFAULT)
            raise(24300);
        if (call.state().faults.rollback)
            login.connection->failWith(call.state().faults.rollback);
        login.connection->requireAlive();
        return SUCCESS;
    });
}
