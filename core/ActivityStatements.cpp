/*
 * Builds the text of the activity window's two statements. The sessions select list is assembled
 * from sessionsColumns, so its column order is the one ActivitySnapshot::Column reads. The SQL
 * text query takes an id only after isSqlId accepts it, and places it as a quoted literal.
 */
#include "ActivityStatements.h"

#include "TZReadOnlyQuery.h"

#include <algorithm>

namespace ActivityStatements {

QStringList sessionsStatement()
{
    QStringList lines;
    QString line = QStringLiteral("select ");
    for (const SessionsColumn &column : sessionsColumns) {
        // A column marked newLine closes the current line with a comma and opens the next one, so
        // no ", " goes before it. For example, osuser starts the second line, and the first ends
        // with status "Estado",.
        if (column.newLine) {
            lines.append(line + u',');
            line.clear();
        } else if (&column != &sessionsColumns.front()) {
            line += QStringLiteral(", ");
        }
        // Each column is written as its expression followed by its title in double quotes, which
        // becomes the column's alias in the result.
        line += QString::fromUtf16(column.expression.data(), column.expression.size()) + QStringLiteral(" \"")
            + QString::fromUtf16(column.title.data(), column.title.size()) + u'"';
    }
    lines.append(line);
    lines.append(QStringLiteral(R"sql(from v$session)sql"));
    lines.append(QStringLiteral(R"sql(order by sid)sql"));
    return lines;
}

bool isSqlId(QStringView text)
{
    static constexpr QStringView alphabet = u"0123456789abcdfghjkmnpqrstuvwxyz";
    return text.size() == 13 && std::all_of(text.begin(), text.end(), [](QChar c) { return alphabet.contains(c); });
}

std::optional<QByteArray> sqlTextStatement(QStringView sqlId)
{
    // An id that fails the check gives no statement, so no quote or other character outside the
    // id's alphabet can reach the literal below.
    if (!isSqlId(sqlId))
        return std::nullopt;
    const QStringList lines = {
        QStringLiteral(R"sql(select piece, sql_text from v$sqltext_with_newlines)sql"),
        QStringLiteral(R"sql(where sql_id = '%1')sql").arg(sqlId),
        QStringLiteral(R"sql(order by address, piece)sql"),
    };
    return TZReadOnlyQuery::statementText(lines).toUtf8();
}

} // namespace ActivityStatements
