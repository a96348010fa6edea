// The Oracle client library, loaded at run time: one typed pointer per entry
// point the program calls. The only place that knows how the library is found.
#pragma once

#include "OciApi.h"

struct OciLibrary
{
#define TORVELAN_OCI_POINTER(name) oci::signature::name *name = nullptr;
    TORVELAN_OCI_ENTRY_POINTS(TORVELAN_OCI_POINTER)
#undef TORVELAN_OCI_POINTER

    // The loaded library, loading it on the first call. A failed load throws
    // Failure and leaves nothing loaded, so the next call searches again; a
    // successful one stays loaded for the life of the process.
    // Search: every known name through the system loader (LD_LIBRARY_PATH),
    // then $ORACLE_HOME/lib/<name>, the environment being read on each call.
    // GUI thread only.
    static const OciLibrary &load();
};
