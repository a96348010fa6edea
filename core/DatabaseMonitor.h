// The monitoring core: the connection conexionBD, configured as designed, and
// the four monitoring views on it in refresh order. No widgets; the window
// owns one and binds a grid to each data source. GUI thread only.
#pragma once

#include "MonitoringView.h"
#include "TZConnection.h"

#include <QObject>
#include <array>

class DatabaseMonitor : public QObject
{
    Q_OBJECT

public:
    explicit DatabaseMonitor(QObject *parent = nullptr);
    // Closes the views and ends the session; a failure there is dropped.
    ~DatabaseMonitor() override;

    TZConnection &conexionBD() { return m_conexionBD; }

    MonitoringView &tablespaces() { return m_tablespaces; }
    MonitoringView &dataFiles() { return m_dataFiles; }
    MonitoringView &sessionsByProgram() { return m_sessionsByProgram; }
    MonitoringView &sessionsByUser() { return m_sessionsByUser; }

    TZReadOnlyQuery &tcTablespaces() { return m_tablespaces.query(); }
    TZReadOnlyQuery &tcFicheros() { return m_dataFiles.query(); }
    TZReadOnlyQuery &tcConexionesProgramas() { return m_sessionsByProgram.query(); }
    TZReadOnlyQuery &tcConexionesUsuarios() { return m_sessionsByUser.query(); }
    TDataSource &dbTCTablespaces() { return m_tablespaces.dataSource(); }
    TDataSource &dbTCFicheros() { return m_dataFiles.dataSource(); }
    TDataSource &dbTCConexionesProgramas() { return m_sessionsByProgram.dataSource(); }
    TDataSource &dbTCConexionesUsuarios() { return m_sessionsByUser.dataSource(); }

    // The four views in refresh order.
    std::array<MonitoringView *, 4> views();

private:
    TZConnection m_conexionBD;
    MonitoringView m_tablespaces;
    MonitoringView m_dataFiles;
    MonitoringView m_sessionsByProgram;
    MonitoringView m_sessionsByUser;
};
