// The statements of the session activity window, beside the four views' in
// MonitoringStatements.h: read-only, one string per line as sent (the query
// ends each line with CR LF). The column titles are the server's, from the
// aliases. The session layer binds no variables, so the statement text of a
// session carries its SQL id as a literal; it is made only from an id that
// passes isSqlId(), so no outside text can change what the statement does.
// Any thread.
#pragma once

#include <QByteArray>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace ActivityStatements {

// Every session of the instance, by SID: who, since when, what it runs and
// waits for, and which session blocks it. The last column (TYPE) says which
// are background processes; the window does not show it.
inline const QStringList sessions = {
    QStringLiteral(R"sql(select sid "SID", serial# "SERIAL#", username "Usuario", status "Estado",)sql"),
    QStringLiteral(R"sql(osuser "Usuario SO", machine "Máquina", program "Programa",)sql"),
    QStringLiteral(R"sql(logon_time "Conexión", last_call_et "Segundos en llamada", sql_id "SQL id",)sql"),
    QStringLiteral(R"sql(wait_class "Clase de espera", event "Evento", seconds_in_wait "Segundos en espera",)sql"),
    QStringLiteral(R"sql(blocking_session "Bloqueada por", type "Tipo")sql"),
    QStringLiteral(R"sql(from v$session)sql"),
    QStringLiteral(R"sql(order by sid)sql"),
};

// The view each statement reads, for the message when it may not be read.
inline const QString sessionsView = QStringLiteral("V$SESSION");
inline const QString sqlTextView = QStringLiteral("V$SQLTEXT_WITH_NEWLINES");

// True for 13 characters of the alphabet Oracle writes SQL ids in (digits
// and the lower-case letters but e, i, l and o).
bool isSqlId(QStringView text);

// The pieces of the statement text of `sqlId`, in order (PIECE from 0, then
// SQL_TEXT, at most 64 bytes each); a second copy of the text, under another
// parent cursor, starts again at piece 0. Nothing when `sqlId` is not an id.
std::optional<QByteArray> sqlTextStatement(QStringView sqlId);

} // namespace ActivityStatements
