#include "MonitoringView.h"

MonitoringView::MonitoringView(const QString &queryName, const QString &dataSourceName,
                               const QStringList &statementLines, TZConnection &connection,
                               int firstColumnWidth, QObject *parent)
    : QObject(parent), m_statementLines(statementLines), m_firstColumnWidth(firstColumnWidth)
{
    m_query.setObjectName(queryName);
    m_query.setConnection(&connection);
    m_dataSource.setObjectName(dataSourceName);
    m_dataSource.setDataSet(&m_query);
    m_dataSource.setAutoEdit(false);
}

QByteArray MonitoringView::statement() const
{
    return TZReadOnlyQuery::statementText(m_statementLines).toUtf8();
}

// One reset from the old rows to the new: a grid can keep its place.
void MonitoringView::adopt(QueryResult result)
{
    m_query.clearSql();
    for (const QString &line : m_statementLines)
        m_query.appendSqlLine(line);
    m_query.adoptResult(std::move(result));
    if (m_firstColumnWidth > 0)
        emit firstColumnWidthRequested(m_firstColumnWidth);
}

