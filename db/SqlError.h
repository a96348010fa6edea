// The words every database failure is shown in, whichever way the session
// reaches the server: "SQL Error: " and the text, with its ORA number.
// Threads: any.
#pragma once

#include "Failure.h"

#include <QString>

Failure sqlError(const QString &text, int oracleCode, bool sessionLost = false);

// The user's cancel, as a break gives it to the call it interrupts
// (ORA-01013), for a cancel seen between two calls or before a connect ends.
Failure cancelledByUser();

// The number of the "ORA-nnnnn" that starts at `at` in `text`; 0 when none
// starts there.
int oracleNumberAt(const QString &text, qsizetype at);
