/*
 * Keeps at most one ServerSession, made at open() along the path the settings name, and passes
 * run() and close() on to it.
 */
#include "SessionHolder.h"

#include "DbLogging.h"
#include "DpiConnection.h"
#include "Failure.h"
#include "ThinSession.h"

#include <utility>

SessionHolder::~SessionHolder()
{
    try {
        close();
    } catch (const std::exception &failure) {
        qCWarning(dbSql) << "close on destruction failed:" << failure.what();
    }
}

void SessionHolder::open(const LogonSettings &settings, std::shared_ptr<Interrupt> interrupt)
{
    if (m_session)
        return;
    if (settings.path == ClientPath::Thin)
        m_session = logOnThin(settings, std::move(interrupt));
    else
        m_session = logOn(settings);
}

QString SessionHolder::logonWarning() const
{
    return m_session ? m_session->logonWarning() : QString();
}

QueryResult SessionHolder::run(const QByteArray &statement, const std::function<bool()> &cancelled) const
{
    // The third argument flags this as a lost session, so running with no logon is treated like a
    // dropped connection.
    if (!m_session)
        throw Failure("Not connected", 0, true);
    return m_session->run(statement, cancelled);
}

void SessionHolder::close()
{
    if (!m_session)
        return;
    // The session object goes whether or not its close succeeded.
    const std::shared_ptr<ServerSession> session = std::exchange(m_session, nullptr);
    // m_session is already null here, so a throwing close still leaves isOpen() false, and a later
    // close() or the destructor does nothing more.
    session->close();
}
