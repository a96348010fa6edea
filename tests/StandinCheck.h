// For tests that link the stand-in client library: a snapshot of its counters
// and the end-of-test check that the program left nothing behind in it.
#pragma once

#include "StandinControl.h"

#include <QTest>

// What ODPI-C keeps for the whole process from its first context on (an
// environment, its error handle, a thread key): not a leak of any test.
inline StandinCounters &standinPermanent()
{
    static StandinCounters permanent{};
    return permanent;
}

// The counters, less what standinKeepBaseline() recorded as permanent.
inline StandinCounters standinCounts()
{
    StandinCounters counters{};
    standinCounters(&counters);
    counters.liveHandles -= standinPermanent().liveHandles;
    counters.liveThreadKeys -= standinPermanent().liveThreadKeys;
    return counters;
}

// Records what is live now as permanent; call once the first context exists.
inline void standinKeepBaseline()
{
    standinPermanent() = {};
    standinPermanent() = standinCounts();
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
        QCOMPARE(counters_.liveThreadKeys, 0L);               \
    } while (false)

// Released, and nothing the client had to clean up.
#define VERIFY_STANDIN_CLEAN()                                \
    do {                                                      \
        VERIFY_STANDIN_RELEASED();                            \
        QCOMPARE(standinCounts().leakWarnings, 0L);           \
    } while (false)
