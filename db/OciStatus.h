// The one place where a client status becomes an exception.
#pragma once

#include "OciApi.h"

#include <QString>

struct OciLibrary;

// Returns when `status` reports success: SUCCESS, or SUCCESS_WITH_INFO, whose
// warning (e.g. ORA-28002 at logon) is logged under db.sql. Anything else
// throws Failure("SQL Error: <client text>", <ORA number>), the text read from
// `diagnostics`, a handle of type `diagnosticsType` (the error handle, or the
// environment for calls that have none).
void checkStatus(const OciLibrary &oci, oci::sword status, void *diagnostics,
                 oci::ub4 diagnosticsType = oci::HTYPE_ERROR);
