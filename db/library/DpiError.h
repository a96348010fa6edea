// ODPI-C's error records as the program's Failure: "SQL Error: <text>" for
// ORA and DPI errors alike, with the ORA number and whether the session is
// gone; where ODPI-C wraps an ORA error that means a lost session or a call
// timeout (DPI-1080, DPI-1067), the text is that ORA error's own. The one
// place that reads dpiErrorInfo.
// Threads: any, but ODPI-C keeps the record per thread, so it is read on the
// thread of the call that failed.
#pragma once

#include "Failure.h"

struct dpiContext;
struct dpiErrorInfo;

Failure failureFrom(const dpiErrorInfo &error);

// True when the failure is that of the close step that detaches from the
// server, the one that comes after the session handle was freed.
bool failedDetaching(const dpiErrorInfo &error);

// Throws the failure ODPI-C recorded for the calling thread's last call
// unless `status` is DPI_SUCCESS.
void checkDpi(const dpiContext *context, int status);
