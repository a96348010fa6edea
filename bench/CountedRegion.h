// The part of a benchmark that callgrind counts. bench/compare.sh runs the
// programs with --instr-atstart=no, so only the code between construction and
// destruction is counted, on every thread; outside valgrind it does nothing.
#pragma once

#include <valgrind/callgrind.h>

class CountedRegion
{
public:
    CountedRegion() { CALLGRIND_START_INSTRUMENTATION; }
    ~CountedRegion() { CALLGRIND_STOP_INSTRUMENTATION; }
    CountedRegion(const CountedRegion &) = delete;
    CountedRegion &operator=(const CountedRegion &) = delete;
};
