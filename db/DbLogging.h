// Diagnostics of the database layer, all off by default; enable them with
// QT_LOGGING_RULES="db.*=true". A password never reaches either category.
// Threads: any, as every Qt logging category.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(dbLoad) // the search for the client library
Q_DECLARE_LOGGING_CATEGORY(dbSql)  // logons, statements, timings, client warnings
