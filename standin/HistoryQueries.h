// The results of the history's four statements over the sample database:
// the instance's identity, every data and temporary file with its autoextend
// maximum, the temporary tablespaces' use, and the sessions counted.
#pragma once

#include "ResultTable.h"
#include "SampleDatabase.h"

#include <vector>

namespace standin {

// v$database joined with v$instance: DBID, NAME, INSTANCE_NAME.
ResultTable databaseIdentity();
// DBA_DATA_FILES with DBA_TABLESPACES.CONTENTS, then DBA_TEMP_FILES.
ResultTable fileLimits();
// DBA_TEMP_FREE_SPACE: the bytes in use per temporary tablespace.
ResultTable temporaryUse();
// COUNT(*) of v$session and the users' sessions that are ACTIVE.
ResultTable sessionCounts(const std::vector<SessionActivity> &activity);

} // namespace standin
