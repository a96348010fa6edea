// For tests that link the stand-in client library: a snapshot of its counters
// and the end-of-test check that the program left nothing behind in it.
#pragma once

#include "StandinControl.h"

#include <QTest>

inline StandinCounters standinCounts()
{
    StandinCounters counters{};
    standinCounters(&counters);
    return counters;
}

// Nothing misused and nothing left allocated. A session dropped after its
// server was lost is freed while still begun, which the client accepts and
// counts as a leak warning, so this check allows those.
#define VERIFY_STANDIN_RELEASED()                             \
    do {                                                      \
        const StandinCounters counters_ = standinCounts();    \
        QCOMPARE(counters_.misuse, 0L);                       \
        QCOMPARE(counters_.liveHandles, 0L);                  \
        QCOMPARE(counters_.liveStatements, 0L);               \
    } while (false)

// Released, and nothing the client had to clean up.
#define VERIFY_STANDIN_CLEAN()                                \
    do {                                                      \
        VERIFY_STANDIN_RELEASED();                            \
        QCOMPARE(standinCounts().leakWarnings, 0L);           \
    } while (false)
