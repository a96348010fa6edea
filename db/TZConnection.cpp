// The connection owns the session object; its presence is what Connected
// reports. Closing never leaves a query showing rows of a finished session.
#include "TZConnection.h"

#include "DbLogging.h"
#include "DpiConnection.h"
#include "TZReadOnlyQuery.h"

#include <utility>

TZConnection::TZConnection(QObject *parent) : QObject(parent) {}

TZConnection::~TZConnection()
{
    try {
        close();
    } catch (const std::exception &failure) {
        qCWarning(dbSql) << "close on destruction failed:" << failure.what();
    }
}

void TZConnection::open()
{
    if (isConnected())
        return;
    m_session = logOn(takeLogonSettings());
}

LogonSettings TZConnection::takeLogonSettings()
{
    // The password is kept only for one attempt: each logon is given it anew.
    return {m_user, std::exchange(m_password, QString()), m_database, m_callTimeout};
}

void TZConnection::close()
{
    if (!isConnected())
        return;
    closeQueries();
    // The session object goes whether or not its close succeeded.
    const std::shared_ptr<DpiConnection> session = std::move(m_session);
    session->close();
}

std::shared_ptr<DpiConnection> TZConnection::takeSession()
{
    closeQueries();
    return std::move(m_session);
}

void TZConnection::adoptSession(std::shared_ptr<DpiConnection> session)
{
    Q_ASSERT(!m_session);
    m_session = std::move(session);
}

void TZConnection::breakExecution() noexcept
{
    if (m_session)
        m_session->breakExecution();
}

// A query's close only drops rows, but a slot on its signals may throw; that
// must not keep the session open.
void TZConnection::closeQueries() noexcept
{
    const QList<TZReadOnlyQuery *> queries = m_queries;
    for (TZReadOnlyQuery *query : queries) {
        try {
            query->close();
        } catch (const std::exception &failure) {
            qCWarning(dbSql) << "closing a query failed:" << failure.what();
        }
    }
}

void TZConnection::attach(TZReadOnlyQuery *query)
{
    m_queries.append(query);
}

void TZConnection::detach(TZReadOnlyQuery *query)
{
    m_queries.removeOne(query);
}
