// A result is built completely before it replaces the current one, so a
// failed open leaves nothing half-filled behind and signals nothing.
#include "TZReadOnlyQuery.h"

#include "Failure.h"
#include "DpiQuery.h"
#include "TZConnection.h"

TZReadOnlyQuery::TZReadOnlyQuery(QObject *parent)
    : QObject(parent), m_result(std::make_shared<const QueryResult>())
{
}

TZReadOnlyQuery::~TZReadOnlyQuery()
{
    if (m_connection)
        m_connection->detach(this);
}

// A result belongs to the connection that produced it.
void TZReadOnlyQuery::setConnection(TZConnection *connection)
{
    if (connection == m_connection)
        return;
    close();
    if (m_connection)
        m_connection->detach(this);
    m_connection = connection;
    if (connection)
        connection->attach(this);
}

QString TZReadOnlyQuery::statementText() const
{
    return statementText(m_sql);
}

QString TZReadOnlyQuery::statementText(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

void TZReadOnlyQuery::open()
{
    if (m_active)
        return;
    if (!m_connection)
        throw Failure("The query has no connection");
    m_connection->open();
    adoptResult(runQuery(*m_connection->session(), statementText().toUtf8()));
}

void TZReadOnlyQuery::adoptResult(QueryResult result)
{
    emit aboutToChange();
    m_result = std::make_shared<const QueryResult>(std::move(result));
    m_active = true;
    emit changed();
}

void TZReadOnlyQuery::close()
{
    if (!m_active)
        return;
    emit aboutToChange();
    m_result = std::make_shared<const QueryResult>();
    m_active = false;
    emit changed();
}

QString TZReadOnlyQuery::value(qsizetype row, qsizetype column) const
{
    return m_result->columns[std::size_t(column)].text(std::size_t(row));
}
