// torvelan-demo-history <file>: writes 90 days of plausible history of the
// sample database TORVELAN into a new history file, for scripts/run --demo,
// so the Tendencias window has something to show on the first start. The
// series end at the stand-in's sizes now, wobbling and growing as the
// stand-in's moving sizes (STANDIN_MOVING_SIZES) do, so the live refreshes
// continue them: SYSAUX filling toward its autoextend maximum, SYSTEM flat, USERS
// shrunk by a purge 20 days ago, TEMP busy every night, EXAMPLE full. The
// program was closed for two days 40 days ago, and a refresh failed for two
// hours 3 days ago.
#include "HistoryStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTextStream>
#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 hour = 3600;
constexpr qint64 day = 86400;
constexpr double smallFileMaximumMb = 4194302.0 * 8192 / 1048576;

// Repeatable noise in [-1, 1].
double noise(qint64 at, int salt)
{
    const quint64 x = quint64(at / 600) * 2654435761u + quint64(salt) * 40503u;
    return double((x >> 7) % 2001) / 1000.0 - 1.0;
}

qint64 kib(double mb)
{
    return qint64(std::llround(mb * 1024));
}

// `daysAgo` before now (fractional), the used MB of each tablespace.
SampleSet samplesAt(qint64 at, double daysAgo)
{
    SampleSet samples;
    samples.at = at;
    const double sysaux = 517.9 - 3.0 * daysAgo + 0.4 * noise(at, 1);
    const double users = daysAgo > 20 ? 4400 - 20.0 * (daysAgo - 20) : 3216 - 3.3 * daysAgo;
    const int hourOfDay = QDateTime::fromSecsSinceEpoch(at).time().hour();
    const bool nightlyBatch = hourOfDay >= 1 && hourOfDay < 4;
    const double temp = nightlyBatch ? 60 + 25 * noise(at, 2) : 6 + 2 * std::abs(noise(at, 3));
    const double undo = 6 + 3 * std::abs(noise(at, 4));
    const double sysauxSize = std::min(550.0, std::ceil((sysaux + 25) / 50) * 50);
    samples.tablespaces = {
        {QStringLiteral("EXAMPLE"), QStringLiteral("PERMANENT"), kib(101.25), kib(101.25), kib(101.25)},
        {QStringLiteral("SYSAUX"), QStringLiteral("PERMANENT"), kib(sysauxSize), kib(sysaux), kib(768)},
        {QStringLiteral("SYSTEM"), QStringLiteral("PERMANENT"), kib(700), kib(694.6), kib(smallFileMaximumMb)},
        {QStringLiteral("TEMP"), QStringLiteral("TEMPORARY"), kib(128), kib(temp), kib(smallFileMaximumMb)},
        {QStringLiteral("UNDOTBS1"), QStringLiteral("UNDO"), kib(65), kib(undo), kib(smallFileMaximumMb)},
        {QStringLiteral("USERS"), QStringLiteral("PERMANENT"), kib(33022.99), kib(users), kib(36863.99)},
    };
    const bool working = hourOfDay >= 8 && hourOfDay < 19;
    samples.sessions = 12 + (working ? 8 : 0) + qint64(std::lround(2 * noise(at, 5)));
    samples.activeSessions = 1 + (working ? 4 : 0) + qint64(std::lround(1.5 * std::abs(noise(at, 6))));
    samples.users = {{QStringLiteral("VENTAS"), working ? 5 : 1}, {QStringLiteral("SYSTEM"), 3}};
    return samples;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: torvelan-demo-history <history file>\n";
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
    try {
        HistoryStore store(path);
        const DatabaseIdentity torvelan{2841976153, QStringLiteral("TORVELAN"), QStringLiteral("torvelan")};
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const qint64 closedFrom = now - 41 * day, closedTo = now - 39 * day;
        const qint64 failedFrom = now - 3 * day, failedTo = now - 3 * day + 2 * hour;
        // One an hour up to 8 days ago, then every ten minutes: what the
        // retention would have left.
        for (qint64 at = (now - 90 * day) / hour * hour; at < now - 60; at += at < now - 8 * day ? hour : 600) {
            if ((at >= closedFrom && at < closedTo) || (at >= failedFrom && at < failedTo))
                continue;
            store.record(torvelan, samplesAt(at, double(now - at) / day));
        }
        store.recordBreak(torvelan, {closedFrom, true});
        store.recordBreak(torvelan, {closedTo, false});
        store.recordBreak(torvelan, {failedFrom, true});
        store.fold(now);
    } catch (const Failure &failure) {
        err << "torvelan-demo-history: " << QString::fromStdString(failure.message()) << '\n';
        return 1;
    }
    return 0;
}
