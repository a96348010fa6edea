#include "ActivityStatements.h"

#include "TZReadOnlyQuery.h"

#include <algorithm>

namespace ActivityStatements {

bool isSqlId(QStringView text)
{
    static constexpr QStringView alphabet = u"0123456789abcdfghjkmnpqrstuvwxyz";
    return text.size() == 13 && std::all_of(text.begin(), text.end(), [](QChar c) { return alphabet.contains(c); });
}

std::optional<QByteArray> sqlTextStatement(QStringView sqlId)
{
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
