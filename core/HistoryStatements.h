// The history's own statements, beside the four views' in
// MonitoringStatements.h: read-only, one string per line as sent (the query
// ends each line with CR LF). Sizes come as bytes, exact.
// Threads: any (constant data).
#pragma once

#include <QStringList>

namespace HistoryStatements {

// Which database this is, read once per connect: DBID, name, instance.
inline const QStringList identity = {
    QStringLiteral(R"sql(select d.dbid, d.name, i.instance_name)sql"),
    QStringLiteral(R"sql(from v$database d, v$instance i)sql"),
};

// Every data and temporary file: tablespace, its contents, file, size,
// autoextend maximum and whether it autoextends.
inline const QStringList files = {
    QStringLiteral(R"sql(select d.tablespace_name, t.contents, d.file_name, d.bytes, d.maxbytes, d.autoextensible)sql"),
    QStringLiteral(R"sql(from dba_data_files d, dba_tablespaces t)sql"),
    QStringLiteral(R"sql(where t.tablespace_name = d.tablespace_name)sql"),
    QStringLiteral(R"sql(union all)sql"),
    QStringLiteral(R"sql(select f.tablespace_name, 'TEMPORARY', f.file_name, f.bytes, f.maxbytes, f.autoextensible)sql"),
    QStringLiteral(R"sql(from dba_temp_files f)sql"),
};

// The space used in each temporary tablespace, which the tablespaces view
// (over DBA_DATA_FILES) does not show.
inline const QStringList temporaryUse = {
    QStringLiteral(R"sql(select tablespace_name, tablespace_size - free_space)sql"),
    QStringLiteral(R"sql(from dba_temp_free_space)sql"),
};

// Sessions in total and the users' sessions that are active.
inline const QStringList sessionCounts = {
    QStringLiteral(R"sql(select count(*), count(decode(status, 'ACTIVE', decode(type, 'USER', 1))))sql"),
    QStringLiteral(R"sql(from v$session)sql"),
};

// The samples of every successful refresh run the three above: files,
// temporaryUse and sessionCounts.
constexpr long statementsPerRefresh = 3;

} // namespace HistoryStatements
