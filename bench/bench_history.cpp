// The history's costs: recording one refresh of 1,000 tablespaces and
// 10,000 data files (time on the writer's thread, bytes added), the file's
// size after a simulated year of 50 tablespaces (every minute for the last 8
// days, one an hour before, folded every hour), and opening the Tendencias
// window over that year: the longest stall of the window's loop (goal: 50 ms). Each time is
// printed with its ratio to a floor measured in the same run: SQLite
// inserting as many bare rows in one transaction, and the longest stall of
// the same loop with nothing to do. Run on the offscreen platform.
// --year PATH keeps the simulated year in PATH, and a later run with the same
// PATH opens the window over it without writing it again.
#include "BenchSetup.h"
#include "DatabaseMonitor.h"
#include "HistoryStore.h"
#include "Texts.h"
#include "TrendsWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <utility>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr qint64 minute = 60;
constexpr qint64 hour = 3600;
constexpr qint64 day = 86400;
const DatabaseIdentity bench{424242, QStringLiteral("BENCH"), QStringLiteral("bench1")};

SampleSet refresh(qint64 at, int tablespaces, int filesPerTablespace, qint64 growth)
{
    SampleSet samples;
    samples.at = at;
    for (int t = 0; t < tablespaces; ++t) {
        const QString name = QStringLiteral("TS_%1").arg(t, 4, 10, QLatin1Char('0'));
        samples.tablespaces.push_back({name, QStringLiteral("PERMANENT"), 1024 * 1024 * 10,
                                       1024 * (1000 + t * 10) + growth * (t % 7), 1024 * 1024 * 32});
        for (int f = 0; f < filesPerTablespace; ++f) {
            samples.dataFiles.push_back({QStringLiteral("/u%1/oradata/BENCH/%2_%3.dbf").arg(t % 9).arg(name).arg(f),
                                         name, 1024 * 1024 + growth / 1024 * (f == 0), 32 * 1024 * 1024});
        }
    }
    samples.sessions = 300;
    samples.activeSessions = 20;
    for (int p = 0; p < 20; ++p)
        samples.programs.push_back({QStringLiteral("program%1.exe").arg(p), 15});
    for (int u = 0; u < 40; ++u)
        samples.users.push_back({QStringLiteral("USER%1").arg(u), 7});
    return samples;
}

qint64 fileBytes(const QString &path)
{
    return QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size();
}

// Folds the WAL into the file, so the size is the file's own.
void checkpoint(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_close(db);
}

// `rows` bare rows in one transaction, in a WAL file like the history's.
double sqliteFloorMs(const QString &path, int rows, int repeat)
{
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db, "pragma journal_mode = wal; pragma synchronous = normal;"
                     "create table t(a integer, b integer, c integer, d integer, primary key(a, b)) without rowid",
                 nullptr, nullptr, nullptr);
    std::vector<double> times;
    for (int r = 0; r < repeat; ++r) {
        QElapsedTimer timer;
        timer.start();
        sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(db, "insert into t values(?, ?, ?, ?)", -1, &insert, nullptr);
        for (int i = 0; i < rows; ++i) {
            sqlite3_bind_int64(insert, 1, r);
            sqlite3_bind_int64(insert, 2, i);
            sqlite3_bind_int64(insert, 3, i * 7);
            sqlite3_bind_int64(insert, 4, i * 13);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    sqlite3_close(db);
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The longest gap between the ticks of a 1 ms timer on this thread while
// `work` runs and until `done` says it is over.
template <typename Work, typename Done>
double longestStallMs(Work work, Done done)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    ticker.start();
    QApplication::processEvents();
    last = clock.nsecsElapsed();
    work();
    while (!done())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The ticks of the last stretch.
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    longest = std::max(longest, clock.nsecsElapsed() - last);
    return longest / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QTemporaryDir directory;
    keepDataIn(directory);
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype yearAt = arguments.indexOf(QStringLiteral("--year"));
    std::printf("history benchmark\n");

    // One refresh at 1,000 tablespaces and 10,000 data files.
    {
        const QString path = directory.filePath(QStringLiteral("refresh.sqlite"));
        HistoryStore store(path);
        const qint64 start = QDateTime::currentSecsSinceEpoch() - day;
        std::vector<double> first, steady;
        qint64 bytesBefore = 0, steadyBytes = 0;
        for (int r = 0; r < 12; ++r) {
            const SampleSet samples = refresh(start + r * minute, 1000, 10, r);
            if (r == 2) {
                checkpoint(path);
                bytesBefore = fileBytes(path);
            }
            QElapsedTimer timer;
            timer.start();
            store.record(bench, samples);
            (r == 0 ? first : steady).push_back(timer.nsecsElapsed() / 1e6);
        }
        checkpoint(path);
        steadyBytes = (fileBytes(path) - bytesBefore) / 10;
        std::sort(steady.begin(), steady.end());
        const double steadyMs = steady[steady.size() / 2];
        // A row for each sample a steady refresh writes: tablespaces, the
        // 1,000 files that changed, sessions and counts.
        const double floorMs = sqliteFloorMs(directory.filePath(QStringLiteral("floor.sqlite")), 1000 + 1000 + 61, 11);
        std::printf("record 1,000 tablespaces / 10,000 files: first %.1f ms, then %.1f ms per refresh"
                    " (floor %.1f ms, ratio %.1f); %lld bytes added per refresh\n",
                    first[0], steadyMs, floorMs, steadyMs / floorMs, static_cast<long long>(steadyBytes));
    }

    // A simulated year of 50 tablespaces, as the retention leaves it.
    const QString yearPath = yearAt >= 0 && yearAt + 1 < arguments.size()
        ? arguments[yearAt + 1] : directory.filePath(QStringLiteral("year.sqlite"));
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (QFileInfo::exists(yearPath)) {
        std::printf("a year of 50 tablespaces, kept from an earlier run: %.1f MB\n", fileBytes(yearPath) / 1048576.0);
    } else {
        QElapsedTimer timer;
        timer.start();
        qint64 samples = 0;
        qint64 walBytes = 0;
        {
            // Folded every hour, as the history's writer does.
            HistoryStore store(yearPath);
            qint64 folded = 0;
            for (qint64 at = now - 365 * day; at < now; at += at < now - 8 * day ? hour : minute, ++samples) {
                store.record(bench, refresh(at, 50, 2, (at - (now - 365 * day)) / hour));
                if (at - folded >= hour) {
                    store.fold(at);
                    folded = at;
                }
            }
            store.fold(now);
            walBytes = QFileInfo(yearPath + QStringLiteral("-wal")).size();
        }
        checkpoint(yearPath);
        std::printf("a year of 50 tablespaces (%lld refreshes kept): %.1f MB, and %.1f MB of WAL while open"
                    " (written in %.0f s)\n",
                    static_cast<long long>(samples), fileBytes(yearPath) / 1048576.0, walBytes / 1048576.0,
                    timer.elapsed() / 1000.0);
    }

    // Opening the Tendencias window over that year.
    {
        DatabaseMonitor monitor;
        monitor.recordHistoryIn(yearPath);
        QWidget main;
        main.resize(612, 585);
        main.show();
        const double idleMs = longestStallMs([] {}, [&] {
            static QElapsedTimer wait;
            if (!wait.isValid())
                wait.start();
            return wait.elapsed() > 1000;
        });
        TrendsWindow *window = nullptr;
        bool shown = false;
        auto isShown = [&] { return std::exchange(shown, false); };
        const double openMs = longestStallMs(
            [&] {
                window = new TrendsWindow(monitor, &main);
                QObject::connect(window, &TrendsWindow::shown, [&] { shown = true; });
                window->show();
            },
            isShown);
        const double yearMs = longestStallMs(
            [&] { window->findChild<QComboBox *>(QStringLiteral("intervalo"))->setCurrentIndex(TrendsWindow::Year); },
            isShown);
        // Every tablespace charted: the worst the user can ask.
        QStringList all;
        for (int t = 0; t < 50; ++t)
            all.append(QStringLiteral("TS_%1").arg(t, 4, 10, QLatin1Char('0')));
        const double allMs = longestStallMs([&] { window->showTablespaces(all); }, isShown);
        const double worst = std::max({openMs, yearMs, allMs});
        std::printf("Tendencias window over the year: longest stall opening (30 d) %.1f ms, switching to 1 año"
                    " %.1f ms, charting all 50 %.1f ms (idle loop %.1f ms, ratio %.1f; goal 50 ms)\n",
                    openMs, yearMs, allMs, idleMs, worst / std::max(idleMs, 1.0));
        delete window;
    }
    return 0;
}
