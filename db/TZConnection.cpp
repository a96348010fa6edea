// Connected is a flag the monitor sets from what its worker reports; closing
// never leaves a query showing rows of a finished session.
#include "TZConnection.h"

#include "DbLogging.h"
#include "TZReadOnlyQuery.h"

#include <utility>

TZConnection::TZConnection(QObject *parent) : QObject(parent) {}

LogonSettings TZConnection::takeLogonSettings()
{
    return {m_user, std::exchange(m_password, QString()), m_database, m_callTimeout, m_clientPath};
}

void TZConnection::markOpen()
{
    m_connected = true;
}

void TZConnection::markClosed()
{
    if (!m_connected)
        return;
    closeQueries();
    m_connected = false;
}

// A query's close only drops rows, but a slot on its signals may throw; that
// must not keep the connection open.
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
