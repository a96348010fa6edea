// The codes ODPI-C folds into DPI-1080 (session gone) and DPI-1067 (call
// timeout) whose message takes no argument, and the user's cancel; the others
// keep ODPI-C's text.
#include "OracleMessages.h"

#include <QLatin1StringView>
#include <algorithm>
#include <iterator>

namespace {

// One ORA number with the wording that oracleMessage() puts after it.
struct OracleText
{
    int code;
    QLatin1StringView text;
};

// The table is searched front to back, so order does not matter, and each code appears once. 1013
// and 3156 are here but not in sessionLostCodes, so a cancel or a call timeout gets its text
// without counting as a lost session.
constexpr OracleText oracleTexts[] = {
    {28, QLatin1StringView("your session has been killed")},
    {1012, QLatin1StringView("not logged on")},
    {1013, QLatin1StringView("user requested cancel of current operation")},
    {1092, QLatin1StringView("ORACLE instance terminated. Disconnection forced")},
    {2396, QLatin1StringView("exceeded maximum idle time, please connect again")},
    {3113, QLatin1StringView("end-of-file on communication channel")},
    {3114, QLatin1StringView("not connected to ORACLE")},
    {3135, QLatin1StringView("connection lost contact")},
    {3136, QLatin1StringView("inbound connection timed out")},
    {3156, QLatin1StringView("OCI call timed out")},
    {12153, QLatin1StringView("TNS:not connected")},
    {12161, QLatin1StringView("TNS:internal error: partial data received")},
    {12537, QLatin1StringView("TNS:connection closed")},
    {12547, QLatin1StringView("TNS:lost contact")},
    {12570, QLatin1StringView("TNS:packet reader failure")},
    {12583, QLatin1StringView("TNS:no reader")},
};

constexpr int sessionLostCodes[] = {
    22,    28,    31,    45,    378,   602,   603,   609,   1012,  1041,  1043,  1089,  1092, 2396,
    3113,  3114,  3122,  3135,  12152, 12153, 12537, 12547, 12570, 12583, 27146, 28511, 56600,
};

} // namespace

QString oracleMessage(int code)
{
    const auto found = std::find_if(std::begin(oracleTexts), std::end(oracleTexts),
                                    [code](const OracleText &entry) { return entry.code == code; });
    if (found == std::end(oracleTexts))
        return QString();
    // The code is padded to five digits with zeros: 3113 gives "ORA-03113: end-of-file on
    // communication channel", and 28 gives "ORA-00028: your session has been killed".
    return QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(found->text);
}

bool oracleCodeMeansSessionLost(int code)
{
    // A linear search over the 27 codes. Codes such as 22 or 56600 count as a lost session even
    // though oracleMessage() has no text for them.
    return std::find(std::begin(sessionLostCodes), std::end(sessionLostCodes), code) != std::end(sessionLostCodes);
}
