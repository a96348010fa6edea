// Oracle's own message texts for the errors that ODPI-C reports only by
// number inside a message of its own, and which numbers mean a lost
// session. Threads: any.
#pragma once

#include <QString>

// "ORA-03113: end-of-file on communication channel" for a code that means a
// lost session, a call timeout or the user's cancel (ORA-01013), as a 19c
// client words it; a null QString for any other code.
QString oracleMessage(int code);

// True for the ORA numbers that mean the session or its server is gone, as
// ODPI-C and the client count them.
bool oracleCodeMeansSessionLost(int code);
