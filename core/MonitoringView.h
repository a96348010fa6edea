// One monitoring view: a fixed statement run as a read-only query on the
// monitor's connection, and the data source a grid shows it through.
// The window's thread only.
#pragma once

#include "TDataSource.h"
#include "TZReadOnlyQuery.h"

#include <QObject>
#include <QStringList>

class TZConnection;

class MonitoringView : public QObject
{
    Q_OBJECT

public:
    // `firstColumnWidth` in pixels is asked of the grid after every successful
    // refresh; 0 leaves the grid's own widths.
    MonitoringView(const QString &queryName, const QString &dataSourceName,
                   const QStringList &statementLines, TZConnection &connection,
                   int firstColumnWidth = 0, QObject *parent = nullptr);

    TZReadOnlyQuery &query() { return m_query; }
    TDataSource &dataSource() { return m_dataSource; }

    // The statement as the query sends it, for running elsewhere.
    QByteArray statement() const;
    // A refresh whose open step ran elsewhere (on the worker): replaces the
    // query's SQL with the statement's lines and its rows, open or not, with
    // `result` (of statement()).
    void adopt(QueryResult result);

signals:
    void firstColumnWidthRequested(int pixels);

private:
    TZReadOnlyQuery m_query;
    TDataSource m_dataSource;
    const QStringList m_statementLines;
    const int m_firstColumnWidth;
};
