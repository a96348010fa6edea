// Every statement the program runs, one string per line as it is sent (the
// query ends each line with CR LF). Blanks inside the lines are deliberate.
// Which view runs which is listed in MonitoringViews.h.
// Threads: any (constant data).
#pragma once

#include <QStringList>

namespace MonitoringStatements {

// One row per data file of each tablespace: size, used and free megabytes.
inline const QStringList tablespaces = {
    QStringLiteral(R"sql(Select t.tablespace_name  "Tablespace",  t.status "Estado",)sql"),
    QStringLiteral(R"sql(ROUND(MAX(d.bytes)/1024/1024,2) "MB Tamaño",)sql"),
    QStringLiteral(R"sql(ROUND((MAX(d.bytes)/1024/1024) -)sql"),
    QStringLiteral(R"sql((SUM(decode(f.bytes, NULL,0, f.bytes))/1024/1024),2) "MB Usados",)sql"),
    QStringLiteral(R"sql(ROUND(SUM(decode(f.bytes, NULL,0, f.bytes))/1024/1024,2) "MB Libres")sql"),
    QStringLiteral(R"sql(FROM DBA_FREE_SPACE f, DBA_DATA_FILES d,  DBA_TABLESPACES t)sql"),
    QStringLiteral(R"sql(WHERE t.tablespace_name = d.tablespace_name  AND)sql"),
    QStringLiteral(R"sql(f.tablespace_name(+) = d.tablespace_name)sql"),
    QStringLiteral(R"sql(AND f.file_id(+) = d.file_id GROUP BY t.tablespace_name,)sql"),
    QStringLiteral(R"sql(d.file_name,   t.pct_increase, t.status ORDER BY 3 DESC)sql"),
};

// Every data file of the instance, largest first.
inline const QStringList dataFiles = {
    QStringLiteral(R"sql(Select name Nombre, round (bytes/1024/1024, 2) Tamaño, status Estado)sql"),
    QStringLiteral(R"sql(from v$datafile)sql"),
    QStringLiteral(R"sql(order by 2 DESC)sql"),
};

// Sessions counted by program, most sessions first.
inline const QStringList sessionsByProgram = {
    QStringLiteral(R"sql(select program Aplicacion, count(program) Numero_Sesiones)sql"),
    QStringLiteral(R"sql(from v$session)sql"),
    QStringLiteral(R"sql(group by program)sql"),
    QStringLiteral(R"sql(order by Numero_Sesiones desc)sql"),
};

// Every session with its operating-system user, user, machine and program.
inline const QStringList sessionsByUser = {
    QStringLiteral(R"sql(select osuser, username, machine, program)sql"),
    QStringLiteral(R"sql(from v$session)sql"),
    QStringLiteral(R"sql(order by osuser)sql"),
};

} // namespace MonitoringStatements
