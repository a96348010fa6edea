// One monitoring view: its entry in monitoringViews, the read-only query on
// the monitor's connection that holds its rows, and the data source a grid
// shows them through. Threads: window thread.
#pragma once

#include "MonitoringViews.h"
#include "TDataSource.h"
#include "TZReadOnlyQuery.h"

#include <QObject>

class TZConnection;

class MonitoringView : public QObject
{
    Q_OBJECT

public:
    // `definition` must outlive the view (an entry of monitoringViews does).
    MonitoringView(const ViewDefinition &definition, TZConnection &connection, QObject *parent = nullptr);

    const ViewDefinition &definition() const { return m_definition; }
    TZReadOnlyQuery &query() { return m_query; }
    TDataSource &dataSource() { return m_dataSource; }

    // The statement as the query sends it, for the worker to run.
    QByteArray statement() const;
    // A refresh whose statement ran on the worker: replaces the query's SQL
    // with the statement's lines and its rows, open or not, with `result`
    // (of statement()).
    void adopt(QueryResult result);

signals:
    // After every successful refresh of a view that has a first-column width.
    void firstColumnWidthRequested(int pixels);

private:
    const ViewDefinition &m_definition;
    TZReadOnlyQuery m_query;
    TDataSource m_dataSource;
};
