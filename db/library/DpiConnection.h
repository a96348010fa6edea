// One logged-on Oracle session through ODPI-C: a standalone connection in
// threaded mode with UTF-8 for both character sets.
// Threads: owned by the monitor's worker, whose thread makes every call on it,
// logoff included; only breakExecution() comes from any thread.
#pragma once

#include "Failure.h"
#include "LogonSettings.h"
#include "ServerSession.h"

#include <QString>
#include <memory>
#include <optional>

struct dpiConn;
struct dpiContext;

class DpiConnection final : public ServerSession
{
public:
    // Logs `user` on at `database` (the connect identifier, unchanged; "" is
    // the client's default database). A logon that succeeds with a warning
    // (ORA-28002) is kept. Throws Failure on any failure and holds nothing.
    DpiConnection(dpiContext *context, const QString &user, const QString &password, const QString &database);
    // Closes a connection still open as close() does, its failure only logged.
    ~DpiConnection() override;

    // The statement through runQuery().
    QueryResult run(const QByteArray &statement, const std::function<bool()> &cancelled) override;

    // Rolls back, ends the session and detaches, then releases the connection;
    // a failing step is thrown. After a failed rollback or session end the
    // release tries the remaining steps, their failures ignored. After a
    // failed detach the connection is kept unreleased instead: ODPI-C's
    // release would start its close over, ending the session through the
    // session handle it has freed already. Once only: the connection is gone
    // (released or kept) whatever the outcome.
    void close() override;

    // Connections kept unreleased after a failed detach, in this process.
    static int halfClosedKept();

    // Interrupts the call running on this connection in another thread, which
    // then fails with ORA-01013; the session stays usable. Harmless when
    // nothing runs. Any thread, while the connection is alive.
    void breakExecution() noexcept override;

    // Round trips that take longer than `milliseconds` fail (0: no limit).
    // Throws Failure when the client does not support call timeouts.
    void setCallTimeout(unsigned milliseconds);

    // The warning the logon succeeded with ("ORA-28002: ..."), or empty.
    const QString &logonWarning() const override { return m_logonWarning; }

    dpiContext *context() const { return m_context; }
    dpiConn *handle() const { return m_conn; }

private:
    // close() without the throw; the failure, if any.
    std::optional<Failure> closeOnce() noexcept;

    dpiContext *m_context;
    dpiConn *m_conn = nullptr;
    QString m_logonWarning;
};

// Loads the client library when needed and logs on with `settings`. Throws
// Failure and holds nothing on any failure. Worker thread, like every call on
// the session it returns.
std::shared_ptr<DpiConnection> logOn(const LogonSettings &settings);
