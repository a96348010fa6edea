// The words every database failure is shown in, whichever way the session
// reaches the server: "SQL Error: " and the text, with its ORA number.
// Any thread.
#pragma once

#include "Failure.h"

#include <QString>

Failure sqlError(const QString &text, int oracleCode, bool sessionLost = false);

// The number of the "ORA-nnnnn" that starts at `at` in `text`; 0 when none
// starts there.
int oracleNumberAt(const QString &text, qsizetype at);
