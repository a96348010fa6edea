// One open session with the server, whichever way it reaches it: through the
// installed client library (DpiConnection) or by speaking Oracle Net itself
// (ThinSession). SessionHolder holds one and picks which at logon.
// Threads: owned by the monitor's worker, whose thread makes every call on
// it, logoff included; only breakExecution() comes from any thread, while
// the session is alive (the caller holds it by a shared_ptr).
#pragma once

#include "QueryResult.h"

#include <QByteArray>
#include <QString>
#include <functional>

class ServerSession
{
public:
    virtual ~ServerSession() = default;

    // Runs `statement`, sent byte for byte, and returns its whole result.
    // `cancelled` is asked after the execute and before every fetch round
    // trip; when it says so the run ends with ORA-01013, as a break does.
    // Throws Failure.
    virtual QueryResult run(const QByteArray &statement, const std::function<bool()> &cancelled) = 0;

    // Interrupts the call running on the worker, which then fails with
    // ORA-01013; the session stays usable. Harmless when nothing runs.
    virtual void breakExecution() noexcept = 0;

    // Ends the session and lets go of the server; a failing step is thrown.
    // Once only: the session is unusable afterwards whatever the outcome.
    virtual void close() = 0;

    // The warning the logon succeeded with ("ORA-28002: ..."), or empty.
    virtual const QString &logonWarning() const = 0;

protected:
    ServerSession() = default;
    ServerSession(const ServerSession &) = delete;
    ServerSession &operator=(const ServerSession &) = delete;
};
