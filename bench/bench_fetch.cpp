// Opening the sessions-by-user view the way the program does, over a
// v$session of --sessions N rows (100,000 by default) in the stand-in:
// - the time of an open (execute, describe, fetch, store), median of --runs;
// - the fetch calls and round trips one open costs;
// - what the result keeps against the text it holds, and what the heap gives
//   back when the view closes.
// With --thin the session speaks Oracle Net to the protocol stand-in server
// (a child process over the same sample database) instead of going through
// the client library, and the connect's wall time is given too.
// Under callgrind (bench/compare.sh fetch, thin) only the first open is
// counted; the stand-in server's own work is in its process, not counted.
#include "BenchSetup.h"
#include "CountedRegion.h"
#include "Failure.h"
#include "SentStatements.h"
#include "TZReadOnlyQuery.h"
#include "ThinServer.h"
#include "SessionHolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <optional>
#include <vector>

namespace {

// The bytes the client delivered, against the bytes the result keeps.
struct ResultSize {
    std::size_t cells = 0;
    std::size_t text = 0;
    std::size_t kept = 0;
};

ResultSize sizeOf(const QueryResult &result)
{
    ResultSize size;
    for (const ResultColumn &column : result.columns) {
        size.kept += column.footprint();
        size.cells += column.rowCount();
        for (std::size_t row = 0; row < column.rowCount(); ++row)
            size.text += std::size_t(column.bytes(row).size());
    }
    return size;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const long sessions = configureSessions(arguments);
    const bool thin = arguments.contains(QStringLiteral("--thin"));
    const qsizetype runsAt = arguments.indexOf(QStringLiteral("--runs"));
    const int runs = std::max(1, runsAt >= 0 && runsAt + 1 < arguments.size() ? arguments[runsAt + 1].toInt() : 7);
    try {
        std::optional<ThinServer> server;
        if (thin)
            server.emplace(QStringLiteral("sessions=%1").arg(sessions));
        // The calls of one open, as the path at hand counts them: the
        // stand-in library's counters, or the stand-in server's event log.
        const auto fetchCount = [&] {
            return thin ? long(server->count(QStringLiteral("fetch"))) : standinCount(&StandinCounters::fetch);
        };
        const auto roundTripCount = [&] {
            return thin ? long(server->count(QStringLiteral("roundtrip")))
                        : standinCount(&StandinCounters::fetchRoundTrips);
        };
        SessionHolder session;
        TZReadOnlyQuery query;
        for (const QString &line : MonitoringStatements::sessionsByUser)
            query.appendSqlLine(line);
        const QByteArray statement = query.statementText().toUtf8();
        QElapsedTimer connectTimer;
        connectTimer.start();
        session.open({QStringLiteral("system"), QStringLiteral("manager"), thin ? server->easyConnect() : QString(), 0,
                      thin ? ClientPath::Thin : ClientPath::Library});
        const double connectMilliseconds = connectTimer.nsecsElapsed() / 1e6;
        // The client's first statement and the stand-in's generated sessions
        // are made once per process: not counted.
        query.adoptResult(session.run(statement));
        query.close();

        std::vector<double> milliseconds;
        long fetches = 0;
        long roundTrips = 0;
        std::size_t heapOpen = 0;
        std::size_t heapLeft = 0;
        for (int run = 0; run < runs; ++run) {
            const long fetchesBefore = fetchCount();
            const long roundTripsBefore = roundTripCount();
            const std::size_t heapBefore = heapInUse();
            QElapsedTimer timer;
            timer.start();
            std::optional<CountedRegion> counted;
            if (run == 0)
                counted.emplace();
            query.adoptResult(session.run(statement));
            counted.reset();
            milliseconds.push_back(timer.nsecsElapsed() / 1e6);
            fetches = fetchCount() - fetchesBefore;
            roundTrips = roundTripCount() - roundTripsBefore;
            heapOpen = heapInUse() - heapBefore;
            query.close();
            heapLeft = heapInUse() - std::min(heapInUse(), heapBefore);
        }
        const ResultSize size = sizeOf(session.run(sentText(MonitoringStatements::sessionsByUser)));
        session.close();

        std::sort(milliseconds.begin(), milliseconds.end());
        std::printf("sessions by user%s: %ld rows, median %.1f ms of %d runs (%.1f to %.1f)\n",
                    thin ? " over Oracle Net" : "", sessions, milliseconds[runs / 2], runs, milliseconds.front(),
                    milliseconds.back());
        std::printf("connect: %.1f ms\n", connectMilliseconds);
        std::printf("fetch calls: %ld, %s: %ld\n", fetches, thin ? "round trips (the execute's included)" : "fetch round trips",
                    roundTrips);
        std::printf("cells: %zu\n", size.cells);
        std::printf("result memory: %.2f MB kept for %.2f MB of text: %.2fx (goal <= 2x)\n", size.kept / 1e6,
                    size.text / 1e6, double(size.kept) / double(size.text));
        std::printf("heap taken by an open view: %.2f MB (%.2fx the text); left after close: %zu bytes\n",
                    heapOpen / 1e6, double(heapOpen) / double(size.text), heapLeft);
    } catch (const Failure &failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
    return 0;
}
