// The client's entry points as a program that links the stand-in directly
// calls them (its own tests, the raw benchmark loop), from our declarations.
#pragma once

#include "OciApi.h"

extern "C" {
#define TORVELAN_DECLARE_ENTRY_POINT(name) oci::signature::name name;
TORVELAN_OCI_ENTRY_POINTS(TORVELAN_DECLARE_ENTRY_POINT)
#undef TORVELAN_DECLARE_ENTRY_POINT
}
