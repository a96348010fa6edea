# Finds ODPI-C, Oracle's C layer over the client library, as Debian packages
# it (contrib: libodpic4, odpic-dev). Defines ODPIC_FOUND, ODPIC_VERSION, the
# imported target ODPIC::ODPIC and ODPIC::Headers, its header alone, for code
# that loads the library itself at run time.
find_path(ODPIC_INCLUDE_DIR dpi.h)
find_library(ODPIC_LIBRARY NAMES odpic)

if(ODPIC_INCLUDE_DIR AND EXISTS "${ODPIC_INCLUDE_DIR}/dpi.h")
    file(STRINGS "${ODPIC_INCLUDE_DIR}/dpi.h" odpic_version_lines
         REGEX "^#define DPI_(MAJOR_VERSION|MINOR_VERSION|PATCH_LEVEL)[ \t]+[0-9]+")
    foreach(part MAJOR_VERSION MINOR_VERSION PATCH_LEVEL)
        string(REGEX REPLACE ".*#define DPI_${part}[ \t]+([0-9]+).*" "\\1" odpic_${part} "${odpic_version_lines}")
    endforeach()
    set(ODPIC_VERSION "${odpic_MAJOR_VERSION}.${odpic_MINOR_VERSION}.${odpic_PATCH_LEVEL}")
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(ODPIC
    REQUIRED_VARS ODPIC_LIBRARY ODPIC_INCLUDE_DIR
    VERSION_VAR ODPIC_VERSION
    REASON_FAILURE_MESSAGE
        "ODPI-C comes from Debian's contrib component: install the packages libodpic4 and odpic-dev (scripts/setup does).")

if(ODPIC_FOUND AND NOT TARGET ODPIC::ODPIC)
    add_library(ODPIC::ODPIC UNKNOWN IMPORTED)
    set_target_properties(ODPIC::ODPIC PROPERTIES
        IMPORTED_LOCATION "${ODPIC_LIBRARY}"
        INTERFACE_INCLUDE_DIRECTORIES "${ODPIC_INCLUDE_DIR}")
endif()
if(ODPIC_FOUND AND NOT TARGET ODPIC::Headers)
    add_library(ODPIC::Headers INTERFACE IMPORTED)
    set_target_properties(ODPIC::Headers PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${ODPIC_INCLUDE_DIR}")
endif()
mark_as_advanced(ODPIC_INCLUDE_DIR ODPIC_LIBRARY)
