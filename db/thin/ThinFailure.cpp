/*
 * Builds every thin-session Failure through sqlError, taking the ORA number from the text's start
 * or from the server, and marking link losses and protocol breaks as a lost session.
 */
#include "ThinFailure.h"

#include "OracleMessages.h"
#include "SqlError.h"
#include "ThinTexts.h"

Failure thinFailure(const QString &text, bool sessionLost)
{
    return sqlError(text, oracleNumberAt(text, 0), sessionLost);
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
    // The stored message replaces the server's text only when oracleMessage knows the number.
    return sqlError(known.isNull() ? errorText : known, code, oracleCodeMeansSessionLost(code));
}

Failure badPacket(const std::string &what)
{
    return thinFailure(ThinTexts::badPacket(QString::fromStdString(what)), true);
}
