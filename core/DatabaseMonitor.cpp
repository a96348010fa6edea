#include "DatabaseMonitor.h"

#include "MonitoringStatements.h"

namespace {
constexpr int fileNameColumnWidth = 400;
}

DatabaseMonitor::DatabaseMonitor(QObject *parent)
    : QObject(parent),
      m_tablespaces(QStringLiteral("tcTablespaces"), QStringLiteral("dbTCTablespaces"),
                    MonitoringStatements::tablespaces, m_conexionBD),
      m_dataFiles(QStringLiteral("tcFicheros"), QStringLiteral("dbTCFicheros"),
                  MonitoringStatements::dataFiles, m_conexionBD, fileNameColumnWidth),
      m_sessionsByProgram(QStringLiteral("tcConexionesProgramas"), QStringLiteral("dbTCConexionesProgramas"),
                          MonitoringStatements::sessionsByProgram, m_conexionBD),
      m_sessionsByUser(QStringLiteral("tcConexionesUsuarios"), QStringLiteral("dbTCConexionesUsuarios"),
                       MonitoringStatements::sessionsByUser, m_conexionBD)
{
    m_conexionBD.setObjectName(QStringLiteral("conexionBD"));
    m_conexionBD.setProtocol(QStringLiteral("oracle-9i"));
    m_conexionBD.setPort(0);
    m_conexionBD.setAutoCommit(true);
    m_conexionBD.setReadOnly(true);
    m_conexionBD.setTransactIsolationLevel(TZConnection::tiNone);
    m_conexionBD.setSqlHourGlass(false);
    m_conexionBD.setLoginPrompt(false);
}

DatabaseMonitor::~DatabaseMonitor() = default;

std::array<MonitoringView *, 4> DatabaseMonitor::views()
{
    return {&m_tablespaces, &m_dataFiles, &m_sessionsByProgram, &m_sessionsByUser};
}
