// Shared by the db tests that run against the stand-in client library (they
// link it, so the layer's dlopen finds this same copy): counters, the
// end-of-test cleanliness check, and the failure a call throws.
#pragma once

#include "Failure.h"
#include "StandinControl.h"
#include "TZConnection.h"

#include <QTest>
#include <optional>

inline StandinCounters standinCounts()
{
    StandinCounters counters{};
    standinCounters(&counters);
    return counters;
}

// Nothing misused, nothing left allocated, nothing the client had to clean up.
#define VERIFY_STANDIN_CLEAN()                                \
    do {                                                      \
        const StandinCounters counters_ = standinCounts();    \
        QCOMPARE(counters_.misuse, 0L);                       \
        QCOMPARE(counters_.liveHandles, 0L);                  \
        QCOMPARE(counters_.liveStatements, 0L);               \
        QCOMPARE(counters_.leakWarnings, 0L);                 \
    } while (false)

// The Failure `call` throws, or nothing when it returns.
template <typename Call>
std::optional<Failure> failureOf(Call &&call)
{
    try {
        call();
    } catch (const Failure &failure) {
        return failure;
    }
    return std::nullopt;
}

inline void setLogon(TZConnection &connection, const QString &user, const QString &password,
                     const QString &database = QString())
{
    connection.setUser(user);
    connection.setPassword(password);
    connection.setDatabase(database);
}
