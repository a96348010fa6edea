// Opening the sessions-by-user view the way the program does, over a
// v$session of --sessions N rows (100,000 by default) in the stand-in:
// - the time of an open (execute, describe, fetch, store), median of --runs;
// - the fetch calls and round trips one open costs;
// - what the result keeps against the text it holds, and what the heap gives
//   back when the view closes.
// Under callgrind (bench/compare.sh fetch) only the first open is counted.
#include "BenchSetup.h"
#include "CountedRegion.h"
#include "Failure.h"
#include "SentStatements.h"
#include "TZReadOnlyQuery.h"
#include "WorkerSession.h"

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
    const qsizetype runsAt = arguments.indexOf(QStringLiteral("--runs"));
    const int runs = std::max(1, runsAt >= 0 && runsAt + 1 < arguments.size() ? arguments[runsAt + 1].toInt() : 7);
    try {
        WorkerSession session;
        TZReadOnlyQuery query;
        for (const QString &line : MonitoringStatements::sessionsByUser)
            query.appendSqlLine(line);
        const QByteArray statement = query.statementText().toUtf8();
        session.open({QStringLiteral("system"), QStringLiteral("manager"), QString(), 0});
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
            const long fetchesBefore = standinCount(&StandinCounters::fetch);
            const long roundTripsBefore = standinCount(&StandinCounters::fetchRoundTrips);
            const std::size_t heapBefore = heapInUse();
            QElapsedTimer timer;
            timer.start();
            std::optional<CountedRegion> counted;
            if (run == 0)
                counted.emplace();
            query.adoptResult(session.run(statement));
            counted.reset();
            milliseconds.push_back(timer.nsecsElapsed() / 1e6);
            fetches = standinCount(&StandinCounters::fetch) - fetchesBefore;
            roundTrips = standinCount(&StandinCounters::fetchRoundTrips) - roundTripsBefore;
            heapOpen = heapInUse() - heapBefore;
            query.close();
            heapLeft = heapInUse() - std::min(heapInUse(), heapBefore);
        }
        const ResultSize size = sizeOf(session.run(sentText(MonitoringStatements::sessionsByUser)));
        session.close();

        std::sort(milliseconds.begin(), milliseconds.end());
        std::printf("sessions by user: %ld rows, median %.1f ms of %d runs (%.1f to %.1f)\n", sessions,
                    milliseconds[runs / 2], runs, milliseconds.front(), milliseconds.back());
        std::printf("fetch calls: %ld, fetch round trips: %ld\n", fetches, roundTrips);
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
