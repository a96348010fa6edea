/*
 * Wires a view's read-only query to the monitor's connection and a data source over it, then
 * refreshes the query from a result the worker already fetched, reloading the statement's lines
 * before taking the rows.
 */
#include "MonitoringView.h"

MonitoringView::MonitoringView(const ViewDefinition &definition, TZConnection &connection, QObject *parent)
    : QObject(parent), m_definition(definition)
{
    m_query.setObjectName(definition.queryName);
    m_query.setConnection(&connection);
    m_dataSource.setObjectName(definition.dataSourceName);
    m_dataSource.setDataSet(&m_query);
    m_dataSource.setAutoEdit(false);
}

QByteArray MonitoringView::statement() const
{
    return TZReadOnlyQuery::statementText(m_definition.statement).toUtf8();
}

// One reset from the old rows to the new: a grid can keep its place.
void MonitoringView::adopt(QueryResult result)
{
    // Cleared first, so the appended lines replace the previous statement instead of adding to it.
    m_query.clearSql();
    for (const QString &line : m_definition.statement)
        m_query.appendSqlLine(line);
    m_query.adoptResult(std::move(result));
    if (m_definition.firstColumnWidth > 0)
        emit firstColumnWidthRequested(m_definition.firstColumnWidth);
}
