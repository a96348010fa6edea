// ODPI-C words a lost connection in its own terms (DPI-1080 "connection was
// closed by ORA-3113", then DPI-1010 "not connected") with no ORA number in
// the code, so the session-lost test reads both the code and the prefix.
#include "DpiError.h"

#include "OdpiFunctions.h"
#include "OracleMessages.h"
#include "SqlError.h"

#include <QString>
#include <string_view>

namespace {

bool meansSessionLost(int code, const QString &text)
{
    return oracleCodeMeansSessionLost(code) || text.startsWith(QLatin1String("DPI-1080:"))
        || text.startsWith(QLatin1String("DPI-1010:"));
}

// ODPI-C's wrappers of a client error (DPI-1080 "connection was closed by
// ORA-3113", DPI-1067 "call timeout ... exceeded with ORA-3156") carry its
// ORA number only in their text.
int oracleCodeOf(const dpiErrorInfo &error, const QString &text)
{
    if (error.code != 0 || !text.startsWith(QLatin1String("DPI-")))
        return error.code;
    return oracleNumberAt(text, text.indexOf(QLatin1String("ORA-")));
}

// A DBA looks for the ORA error the wrapper names, in Oracle's words.
QString shownText(const QString &text, int code)
{
    const bool wrapper = text.startsWith(QLatin1String("DPI-1080:")) || text.startsWith(QLatin1String("DPI-1067:"));
    const QString oracleText = wrapper ? oracleMessage(code) : QString();
    return oracleText.isNull() ? text : oracleText;
}

} // namespace

Failure failureFrom(const dpiErrorInfo &error)
{
    QString text = QString::fromUtf8(error.message, qsizetype(error.messageLength));
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    const int code = oracleCodeOf(error, text);
    return sqlError(shownText(text, code), code, meansSessionLost(code, text));
}

// ODPI-C's name for that step in its error record's action, the same from
// 4.6 to its newest sources.
bool failedDetaching(const dpiErrorInfo &error)
{
    return error.action && std::string_view(error.action) == "detach from server";
}

void checkDpi(const dpiContext *context, int status)
{
    if (status == DPI_SUCCESS)
        return;
    dpiErrorInfo error{};
    odpi().dpiContext_getError(context, &error);
    throw failureFrom(error);
}
