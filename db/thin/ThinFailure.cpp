#include "ThinFailure.h"

#include "OracleMessages.h"
#include "ThinTexts.h"

namespace {

int oracleCodeAtStart(const QString &text)
{
    if (!text.startsWith(QLatin1String("ORA-")))
        return 0;
    qsizetype end = 4;
    while (end < text.size() && text.at(end).isDigit())
        ++end;
    return text.mid(4, end - 4).toInt();
}

} // namespace

Failure thinFailure(const QString &text, bool sessionLost)
{
    return Failure(QStringLiteral("SQL Error: %1").arg(text).toStdString(), oracleCodeAtStart(text), sessionLost);
}

Failure linkLost()
{
    return thinFailure(oracleMessage(3113), true);
}

Failure linkSilent()
{
    return thinFailure(oracleMessage(3135), true);
}

Failure serverFailure(std::uint32_t errorNumber, const QString &errorText)
{
    const int code = int(errorNumber);
    const QString known = oracleMessage(code);
    return Failure(QStringLiteral("SQL Error: %1").arg(known.isNull() ? errorText : known).toStdString(), code,
                   oracleCodeMeansSessionLost(code));
}

Failure badPacket(const std::string &what)
{
    return thinFailure(ThinTexts::badPacket(QString::fromStdString(what)), true);
}
