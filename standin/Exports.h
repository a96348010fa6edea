// The client entry points the library exports, declared from our own
// signature types: a definition that drifts from them does not compile.
#pragma once

#include "OciApi.h"

#include <type_traits>

#define STANDIN_EXPORT __attribute__((visibility("default")))

extern "C" {
#define STANDIN_DECLARE_ENTRY_POINT(name) STANDIN_EXPORT oci::signature::name name;
TORVELAN_OCI_ENTRY_POINTS(STANDIN_DECLARE_ENTRY_POINT)
#undef STANDIN_DECLARE_ENTRY_POINT
}

#define STANDIN_CHECK_ENTRY_POINT(name) \
    static_assert(std::is_same_v<decltype(name), oci::signature::name>, #name " differs from its signature");
TORVELAN_OCI_ENTRY_POINTS(STANDIN_CHECK_ENTRY_POINT)
#undef STANDIN_CHECK_ENTRY_POINT
