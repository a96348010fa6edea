// A result arrives complete and replaces the current one in one step, so a
// failed run elsewhere leaves nothing half-filled here and signals nothing.
#include "TZReadOnlyQuery.h"

#include "TZConnection.h"

namespace {

// What a closed query holds: one empty result for every query, so a close
// allocates nothing. Immutable, so any thread may hold it.
const std::shared_ptr<const QueryResult> &noResult()
{
    static const auto empty = std::make_shared<const QueryResult>();
    return empty;
}

} // namespace

TZReadOnlyQuery::TZReadOnlyQuery(QObject *parent) : QObject(parent), m_result(noResult()) {}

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

void TZReadOnlyQuery::adoptResult(QueryResult result)
{
    adoptResult(std::make_shared<const QueryResult>(std::move(result)));
}

void TZReadOnlyQuery::adoptResult(std::shared_ptr<const QueryResult> result)
{
    emit aboutToChange();
    m_result = std::move(result);
    m_active = true;
    emit changed();
}

void TZReadOnlyQuery::close()
{
    if (!m_active)
        return;
    emit aboutToChange();
    m_result = noResult();
    m_active = false;
    emit changed();
}

QString TZReadOnlyQuery::value(qsizetype row, qsizetype column) const
{
    return m_result->columns[std::size_t(column)].text(std::size_t(row));
}
