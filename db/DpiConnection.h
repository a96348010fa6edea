// One logged-on Oracle session through ODPI-C: a standalone connection in
// threaded mode with UTF-8 for both character sets. Owned by TZConnection.
// Calls come from one thread at a time, except breakExecution().
#pragma once

#include <QString>
#include <memory>

struct dpiConn;
struct dpiContext;

class DpiConnection
{
public:
    // Logs `user` on at `database` (the connect identifier, unchanged; "" is
    // the client's default database). A logon that succeeds with a warning
    // (ORA-28002) is kept. Throws Failure on any failure and holds nothing.
    DpiConnection(dpiContext *context, const QString &user, const QString &password, const QString &database);
    // Releases the connection; one still open is closed first on a
    // best-effort basis: every step (rollback, session end, detach) is tried
    // and their failures ignored before anything is freed.
    ~DpiConnection();

    DpiConnection(const DpiConnection &) = delete;
    DpiConnection &operator=(const DpiConnection &) = delete;

    // Rolls back, ends the session and detaches. When a step fails, the steps
    // after it are still tried, their failures ignored, the connection is
    // released, and the first failure is thrown: a close is never half done.
    void close();

    // Interrupts the call running on this connection in another thread, which
    // then fails with ORA-01013; the session stays usable. Harmless when
    // nothing runs. Any thread, while the connection is alive.
    void breakExecution() noexcept;

    // Round trips that take longer than `milliseconds` fail (0: no limit).
    // Throws Failure when the client does not support call timeouts.
    void setCallTimeout(unsigned milliseconds);

    // The warning the logon succeeded with ("ORA-28002: ..."), or empty.
    const QString &logonWarning() const { return m_logonWarning; }

    dpiContext *context() const { return m_context; }
    dpiConn *handle() const { return m_conn; }

private:
    void release() noexcept;

    dpiContext *m_context;
    dpiConn *m_conn = nullptr;
    QString m_logonWarning;
};

// What a logon needs.
struct LogonSettings
{
    QString user;
    QString password;
    QString database;         // the connect identifier, unchanged
    unsigned callTimeout = 0; // milliseconds a round trip may take; 0: no limit
};

// Loads the client library when needed and logs on with `settings`. Throws
// Failure and holds nothing on any failure. Any thread.
std::shared_ptr<DpiConnection> logOn(const LogonSettings &settings);
