// The connection owns the session object; its presence is what Connected
// reports. Closing never leaves a query showing rows of a finished session.
#include "TZConnection.h"

#include "DbLogging.h"
#include "ClientLibrary.h"
#include "DpiConnection.h"
#include "TZReadOnlyQuery.h"

#include <QScopeGuard>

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
    // The password is kept only for the attempt: each logon is given it anew.
    const auto forgetPassword = qScopeGuard([this] { m_password.clear(); });
    auto session = std::make_unique<DpiConnection>(ClientLibrary::context(), m_user, m_password, m_database);
    if (m_callTimeout > 0)
        session->setCallTimeout(m_callTimeout);
    m_session = std::move(session);
}

void TZConnection::close()
{
    if (!isConnected())
        return;
    closeQueries();
    // The session object goes whether or not its close succeeded.
    const std::unique_ptr<DpiConnection> session = std::move(m_session);
    session->close();
}

void TZConnection::dropSession() noexcept
{
    closeQueries();
    m_session.reset();
}

QString TZConnection::logonWarning() const
{
    return m_session ? m_session->logonWarning() : QString();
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
