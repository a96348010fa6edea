// The statements of the session activity window, beside the four views' in
// MonitoringStatements.h: read-only, one string per line as sent (the query
// ends each line with CR LF). The column titles are the server's, from the
// aliases. The session layer binds no variables, so the statement text of a
// session carries its SQL id as a literal; it is made only from an id that
// passes isSqlId(), so no outside text can change what the statement does.
// Threads: any.
#pragma once

#include <QByteArray>
#include <QStringList>
#include <QStringView>
#include <array>
#include <optional>
#include <string_view>

namespace ActivityStatements {

// The select list of `sessions`, in the order of its result: what each
// column reads and its title. The statement is made from it and the window
// finds its columns in it (ActivitySnapshot::Column), so this is the one
// place that orders them. `newLine` starts a new line of the statement.
struct SessionsColumn
{
    std::u16string_view expression;
    std::u16string_view title;
    bool newLine = false;
};

inline constexpr std::array<SessionsColumn, 15> sessionsColumns = {{
    {u"sid", u"SID"},
    {u"serial#", u"SERIAL#"},
    {u"username", u"Usuario"},
    {u"status", u"Estado"},
    {u"osuser", u"Usuario SO", true},
    {u"machine", u"Máquina"},
    {u"program", u"Programa"},
    {u"logon_time", u"Conexión", true},
    {u"last_call_et", u"Segundos en llamada"},
    {u"sql_id", u"SQL id"},
    {u"wait_class", u"Clase de espera", true},
    {u"event", u"Evento"},
    {u"seconds_in_wait", u"Segundos en espera"},
    {u"blocking_session", u"Bloqueada por", true},
    {u"type", u"Tipo"},
}};

// The position of `expression` in sessionsColumns; not compiled when absent.
consteval int sessionsColumn(std::u16string_view expression)
{
    for (std::size_t column = 0; column < sessionsColumns.size(); ++column) {
        if (sessionsColumns[column].expression == expression)
            return int(column);
    }
    throw "not a column of the sessions statement";
}

// The statement's lines from the columns above: "select", each column
// "expression \"title\"" separated by commas, then the table and the order.
QStringList sessionsStatement();

// Every session of the instance, by SID: who, since when, what it runs and
// waits for, and which session blocks it. The last column (TYPE) says which
// are background processes; the window does not show it.
inline const QStringList sessions = sessionsStatement();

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
