// A session that speaks Oracle Net itself over TCP, for machines without
// the Oracle client: the same ServerSession as the client-library path, the
// same result store, the same error texts.
// Threads: owned by the monitor's worker, whose thread makes every call on
// it, logoff included; only breakExecution() comes from any thread (it
// writes a break marker on the link, see TcpLink for the locking).
#pragma once

#include "Interrupt.h"
#include "LogonSettings.h"
#include "ServerSession.h"
#include "TtcCapabilities.h"
#include "TtcExchange.h"

#include <memory>
#include <vector>

class ThinSession final : public ServerSession
{
public:
    // Connects to where `settings.database` points (an Easy Connect text, a
    // connect descriptor or a tnsnames.ora alias: ConnectTarget.h), trying
    // its addresses as NetChannel::open does, negotiates and logs on.
    // Throws Failure and holds nothing on any failure. Once `interrupt` is
    // raised, whatever phase the connect is in (a retry's delay included)
    // ends at once with ORA-01013 and its socket is closed.
    ThinSession(const LogonSettings &settings, std::shared_ptr<Interrupt> interrupt);
    // Closes a session still open as close() does, its failure only logged.
    ~ThinSession() override;

    QueryResult run(const QByteArray &statement, const std::function<bool()> &cancelled) override;
    void breakExecution() noexcept override;
    // Logs off (closing the cursors still open on the way), then closes the
    // link; waits for the logoff's answer no longer than a few seconds.
    void close() override;
    const QString &logonWarning() const override { return m_logonWarning; }

private:
    std::unique_ptr<TtcExchange> m_exchange;
    ttc::Negotiated m_negotiated;
    std::vector<std::uint32_t> m_cursorsToClose;
    QString m_logonWarning;
    bool m_open = false;
    bool m_lost = false; // a failure said the session is gone: no logoff
};

// Logs on along the thin path. Worker thread, like every call on the session.
std::shared_ptr<ServerSession> logOnThin(const LogonSettings &settings, std::shared_ptr<Interrupt> interrupt);
