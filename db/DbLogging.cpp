// Both categories start at "critical only", so nothing the layer logs shows
// unless a logging rule asks for it.
#include "DbLogging.h"

Q_LOGGING_CATEGORY(dbLoad, "db.load", QtCriticalMsg)
Q_LOGGING_CATEGORY(dbSql, "db.sql", QtCriticalMsg)
