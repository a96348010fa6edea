// What every benchmark shares: the sessions count from the command line
// (--sessions N, 100,000 by default) given to the stand-in, the heap in use,
// for memory figures, and a data folder of its own.
#pragma once

#include "StandinControl.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>

// Sets v$session to `--sessions N` generated rows and returns N; exits on a
// refused count.
inline long configureSessions(const QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--sessions"));
    const long sessions = at >= 0 && at + 1 < arguments.size() ? arguments[at + 1].toLong() : 100000;
    if (sessions <= 0 || standinConfigure(("sessions=" + QByteArray::number(sessions)).constData()) != 0) {
        std::fprintf(stderr, "the stand-in refused %ld sessions\n", sessions);
        std::exit(1);
    }
    return sessions;
}

// Bytes malloc hands out now, mapped blocks included.
inline std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

inline long standinCount(long StandinCounters::*counter)
{
    StandinCounters counters{};
    standinCounters(&counters);
    return counters.*counter;
}

// Points $XDG_DATA_HOME, where the monitor keeps its history file, at
// `folder`: a benchmark's refreshes never reach the user's history. Call it
// before the first window is made.
inline void keepDataIn(const QTemporaryDir &folder)
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder.path()));
}
