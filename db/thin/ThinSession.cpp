// The session's methods are the edge where the wire library's WireError (bytes
// that break the protocol) becomes the lost session's Failure, once.
// The connect timeout bounds each address's TCP connect and NS exchange;
// the logon's round trips are bounded the same way, so a listener or a
// server that never answers fails the connect instead of hanging it. The
// user's cancel reaches every phase through the interrupt every wait watches.
#include "ThinSession.h"

#include "ConnectTarget.h"
#include "DbLogging.h"
#include "LogonCrypto.h"
#include "ThinFailure.h"
#include "ThinLogon.h"
#include "ThinQuery.h"
#include "ThinTexts.h"
#include "WireError.h"

#include <QElapsedTimer>
#include <optional>

namespace {

using Milliseconds = TtcExchange::Milliseconds;

// When the settings give no call timeout.
constexpr Milliseconds defaultConnectTimeout{20000};
// The logoff's answer is awaited no longer than this: closing never hangs
// on a server that stopped answering.
constexpr unsigned logoffWaitMs = 2000;
constexpr int callTimeoutCode = 3156;

} // namespace

ThinSession::ThinSession(const LogonSettings &settings, std::shared_ptr<Interrupt> interrupt)
{
    QElapsedTimer timer;
    timer.start();
    try {
        thinwire::crypto::loadLibrary(); // the logon needs it: no server is reached without it
    } catch (const thinwire::crypto::LibraryMissing &missing) {
        throw Failure(ThinTexts::logonCryptoMissing(QString::fromLocal8Bit(missing.what())).toStdString());
    }
    const ConnectTarget target = resolveConnectTarget(settings.database, ConnectEnvironment::current());
    const Milliseconds connectTimeout =
        settings.callTimeout > 0 ? Milliseconds(settings.callTimeout) : defaultConnectTimeout;
    try {
        m_exchange = std::make_unique<TtcExchange>(NetChannel::open(target, connectTimeout, interrupt));
    } catch (const thinwire::WireError &error) {
        throw badPacket(error.what());
    }
    try {
        m_exchange->setCallTimeout(unsigned(connectTimeout.count()));
        m_negotiated = negotiate(*m_exchange);
        m_logonWarning = logOnWithPassword(*m_exchange, settings.user, settings.password, target);
    } catch (const thinwire::WireError &error) {
        m_exchange->close();
        throw badPacket(error.what()); // only Failure may leave the session
    } catch (const Failure &failure) {
        m_exchange->close();
        // The logon's calls run under the connect timeout: a connect that took too long.
        if (failure.oracleCode() == callTimeoutCode)
            throw thinFailure(ThinTexts::connectTimedOut(m_exchange->peer().host, m_exchange->peer().port));
        throw;
    } catch (...) {
        m_exchange->close();
        throw;
    }
    // From here on a cancel breaks the running call and keeps the session.
    m_exchange->setInterrupt(nullptr);
    m_exchange->setCallTimeout(settings.callTimeout);
    m_open = true;
    if (!m_logonWarning.isEmpty())
        qCWarning(dbSql).noquote() << "logon warning:" << m_logonWarning;
    qCInfo(dbSql).noquote() << "logged on over Oracle Net as" << settings.user << "at" << settings.database << "in"
                            << timer.elapsed() << "ms";
}

ThinSession::~ThinSession()
{
    try {
        close();
    } catch (const Failure &failure) {
        qCWarning(dbSql) << "close on destruction failed:" << failure.what();
    }
}

QueryResult ThinSession::run(const QByteArray &statement, const std::function<bool()> &cancelled)
{
    if (!m_open || m_lost)
        throw linkLost();
    try {
        return runThinQuery(*m_exchange, m_negotiated, m_cursorsToClose, statement, cancelled);
    } catch (const thinwire::WireError &error) {
        m_lost = true;
        throw badPacket(error.what()); // only Failure may leave the session
    } catch (const Failure &failure) {
        m_lost = failure.sessionLost();
        throw;
    } catch (...) {
        m_lost = true; // where the answer stopped is unknown: no logoff on it
        throw;
    }
}

void ThinSession::breakExecution() noexcept
{
    m_exchange->breakCall();
}

void ThinSession::close()
{
    if (!m_open)
        return;
    m_open = false;
    std::optional<Failure> failure;
    if (!m_lost) {
        try {
            m_exchange->setCallTimeout(logoffWaitMs);
            thinwire::ByteWriter writer;
            closeCursorsOn(*m_exchange, writer, m_cursorsToClose);
            m_exchange->beginCall(writer, ttc::function::logoff);
            const CallOutcome outcome = m_exchange->call(writer.bytes(), {});
            if (outcome.errorNumber != 0)
                failure = serverFailure(outcome.errorNumber, outcome.errorText);
        } catch (const thinwire::WireError &error) {
            failure = badPacket(error.what());
        } catch (const Failure &error) {
            failure = error;
        }
    }
    m_exchange->close();
    if (failure) {
        qCWarning(dbSql) << "logoff failed:" << failure->what();
        throw *failure;
    }
    qCInfo(dbSql) << "session closed";
}

std::shared_ptr<ServerSession> logOnThin(const LogonSettings &settings, std::shared_ptr<Interrupt> interrupt)
{
    return std::make_shared<ThinSession>(settings, std::move(interrupt));
}
