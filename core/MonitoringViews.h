// The monitoring views, one entry each, in refresh order: the names of their
// query, data source and grid, their statement and the rules for their
// columns. A fifth view is one more entry here and its statement in
// MonitoringStatements.h. Threads: any (constant data).
#pragma once

#include "MonitoringStatements.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// A column drawn over a bar of its share of another, by position in the
// view's result (the order of its statement's select list).
struct UsageBarColumns
{
    int used;
    int size;
};

struct ViewDefinition
{
    QString queryName;      // the TZReadOnlyQuery
    QString dataSourceName; // the TDataSource over it
    QString gridName;       // the window's grid that shows it
    QStringList statement;  // one of MonitoringStatements
    // Pixels asked of the grid's first column after every successful
    // refresh; 0 leaves the grid's own widths.
    int firstColumnWidth = 0;
    std::optional<UsageBarColumns> usageBar;
};

inline const std::vector<ViewDefinition> monitoringViews = {
    {QStringLiteral("tcTablespaces"), QStringLiteral("dbTCTablespaces"), QStringLiteral("tablaTablespaces"),
     MonitoringStatements::tablespaces, 0,
     UsageBarColumns{3, 2}}, // "MB Usados" over "MB Tamaño"
    {QStringLiteral("tcFicheros"), QStringLiteral("dbTCFicheros"), QStringLiteral("tablaFicherosDatos"),
     MonitoringStatements::dataFiles, 400, std::nullopt}, // the file name
    {QStringLiteral("tcConexionesProgramas"), QStringLiteral("dbTCConexionesProgramas"),
     QStringLiteral("tablaConexionesProgramas"), MonitoringStatements::sessionsByProgram, 0, std::nullopt},
    {QStringLiteral("tcConexionesUsuarios"), QStringLiteral("dbTCConexionesUsuarios"),
     QStringLiteral("tablaConexionesUsuarios"), MonitoringStatements::sessionsByUser, 0, std::nullopt},
};
