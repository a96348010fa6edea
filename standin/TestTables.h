// Two queries for the tests of the program's database layer: a table with a
// column of every type the layer must convert, and a long single-column result.
#pragma once

#include "ResultTable.h"

namespace standin {

// select * from torvelan_types order by id: five rows with NULLs, padding,
// accents and extreme numbers.
ResultTable torvelanTypes();

// select level n from dual connect by level <= `count`.
ResultTable levelsFromDual(int count);

} // namespace standin
