/*
 * Builds the Failure that every database error is reported with, adding the "SQL Error: " prefix,
 * and reads an ORA number back out of such text. oracleNumberAt("SQL Error: ORA-03113: ...", 11)
 * gives 3113, and it gives 0 where no "ORA-" starts.
 */
#include "SqlError.h"

#include "OracleMessages.h"

Failure sqlError(const QString &text, int oracleCode, bool sessionLost)
{
    return Failure(QStringLiteral("SQL Error: %1").arg(text).toStdString(), oracleCode, sessionLost);
}

int oracleNumberAt(const QString &text, qsizetype at)
{
    const QLatin1String prefix("ORA-");
    if (at < 0 || !QStringView(text).mid(at).startsWith(prefix))
        return 0;
    const qsizetype digits = at + prefix.size();
    qsizetype end = digits;
    while (end < text.size() && text.at(end).isDigit())
        ++end;
    return text.mid(digits, end - digits).toInt();
}

Failure cancelledByUser()
{
    constexpr int cancelled = 1013;
    return sqlError(oracleMessage(cancelled), cancelled);
}
