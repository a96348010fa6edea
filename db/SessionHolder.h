// The Oracle session object and the calls that wait for the server: log on,
// run a statement, close. Threads: worker thread; it lives on the one that may
// block on it (the monitor's worker; a test or a benchmark on its own thread),
// never on the window's thread. The window's TZConnection keeps the settings
// and whether a session is open; this object keeps the session.
#pragma once

#include "Interrupt.h"
#include "LogonSettings.h"
#include "QueryResult.h"
#include "ServerSession.h"

#include <QByteArray>
#include <functional>
#include <memory>

class SessionHolder
{
public:
    SessionHolder() = default;
    // Ends a session still open; a failure there is logged and dropped.
    ~SessionHolder();
    SessionHolder(const SessionHolder &) = delete;
    SessionHolder &operator=(const SessionHolder &) = delete;

    bool isOpen() const { return m_session != nullptr; }

    // Logs on with `settings` along its path: through the client library
    // (loaded when needed) or over Oracle Net directly. Does nothing when
    // open. Throws Failure and keeps no session on any failure. A raised
    // `interrupt` ends a logon over Oracle Net in any phase, with ORA-01013;
    // the client library's logon cannot be interrupted and ignores it.
    void open(const LogonSettings &settings, std::shared_ptr<Interrupt> interrupt = {});

    // The warning the open session logged on with ("ORA-28002: ..."), or empty.
    QString logonWarning() const;

    // Runs `statement`, sent byte for byte, and returns its whole result.
    // Throws Failure, one that means the session is gone when none is open,
    // and ORA-01013 once `cancelled` says so between two calls (see runQuery).
    QueryResult run(const QByteArray &statement, const std::function<bool()> &cancelled = {}) const;

    // Rolls back, ends the session and detaches. Does nothing when closed.
    // When a step fails, the later ones are still tried, the session object
    // goes all the same, and the first failure is thrown.
    void close();

    // The open session (null when closed), for a break from another thread
    // (Cancellation), which holds it while it breaks. Any thread may call
    // ServerSession::breakExecution() on it, and nothing else.
    std::shared_ptr<ServerSession> breakTarget() const { return m_session; }

private:
    std::shared_ptr<ServerSession> m_session;
};
