// Times the sessions-by-user view over a v$session of 100,000 rows in the
// stand-in client library: median time of an open (execute, describe, fetch,
// convert) and the fetch round trips it costs per 10,000 rows.
#include "Failure.h"
#include "StandinControl.h"
#include "TZConnection.h"
#include "TZReadOnlyQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>
#include <vector>

namespace {

constexpr int runs = 7;

long fetchCalls()
{
    StandinCounters counters{};
    standinCounters(&counters);
    return counters.fetch;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    if (standinConfigure("sessions=100000") != 0) {
        QTextStream(stderr) << "the stand-in refused the fault set\n";
        return 1;
    }
    try {
        TZConnection connection;
        connection.setUser("system");
        connection.setPassword("manager");
        TZReadOnlyQuery query;
        query.setConnection(&connection);
        for (const char *line : {"select osuser, username, machine, program", "from v$session", "order by osuser"})
            query.appendSqlLine(QString::fromLatin1(line));
        connection.open();

        std::vector<double> milliseconds;
        long fetches = 0;
        qsizetype rows = 0;
        for (int run = 0; run < runs; ++run) {
            const long fetchesBefore = fetchCalls();
            QElapsedTimer timer;
            timer.start();
            query.open();
            milliseconds.push_back(timer.nsecsElapsed() / 1e6);
            fetches = fetchCalls() - fetchesBefore;
            rows = query.rowCount();
            query.close();
        }
        connection.close();

        std::sort(milliseconds.begin(), milliseconds.end());
        out << "sessions by user: " << rows << " rows, median " << milliseconds[runs / 2] << " ms of " << runs
            << " runs (" << milliseconds.front() << " to " << milliseconds.back() << ")\n"
            << "fetch calls: " << fetches << " in all, " << (rows ? fetches * 10000.0 / rows : 0)
            << " per 10,000 rows\n";
    } catch (const Failure &failure) {
        QTextStream(stderr) << failure.what() << '\n';
        return 1;
    }
    return 0;
}
