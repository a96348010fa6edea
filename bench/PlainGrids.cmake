# cmake -DFORM=<window .ui> -DPLAIN=<output .ui> -P PlainGrids.cmake
# Writes the window's stored description with its grids as plain QTableView
# (no promotion to the program's grid) and its class renamed, for the
# start-up floor in designed_floor.cpp.
file(READ "${FORM}" form)
string(REGEX REPLACE "<customwidgets>.*</customwidgets>" "" form "${form}")
string(REPLACE "class=\"DataGrid\"" "class=\"QTableView\"" form "${form}")
string(REPLACE "<class>TformMenuPrincipal</class>" "<class>DesignedFloor</class>" form "${form}")
if(form MATCHES "DataGrid|TformMenuPrincipal")
    message(FATAL_ERROR "${FORM}: a grid or the window class was not replaced")
endif()
file(WRITE "${PLAIN}" "${form}")
