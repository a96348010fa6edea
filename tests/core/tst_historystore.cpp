// The history file as the monitor writes it and the Tendencias window reads
// it: one sample set per refresh and database, databases kept apart,
// retention by age, and a file that is damaged, locked by a second instance
// or killed in the middle of a write never stopping the writes to come.
#include "HistoryStore.h"
#include "HistoryWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

namespace {

constexpr qint64 hour = 3600;
constexpr qint64 day = 86400;
constexpr qint64 now = 1'800'000'000 / day * day; // midnight, for whole buckets
const DatabaseIdentity prod{1111, QStringLiteral("PROD"), QStringLiteral("prod1")};
const DatabaseIdentity test{2222, QStringLiteral("TEST"), QStringLiteral("test1")};

SampleSet samplesAt(qint64 at, qint64 usedKib)
{
    SampleSet samples;
    samples.at = at;
    samples.tablespaces = {{QStringLiteral("USERS"), QStringLiteral("PERMANENT"), 2048, usedKib, 4096},
                           {QStringLiteral("TEMP"), QStringLiteral("TEMPORARY"), 1024, 0, 1024}};
    samples.dataFiles = {{QStringLiteral("/u01/users01.dbf"), QStringLiteral("USERS"), 2048, 4096}};
    samples.sessions = 12;
    samples.activeSessions = 3;
    samples.programs = {{QStringLiteral("sqlplus"), 2}};
    samples.users = {{QStringLiteral("SYSTEM"), 2}};
    return samples;
}

qint64 count(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    const qint64 value = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

qint64 key(HistoryStore &store, const DatabaseIdentity &identity)
{
    for (const StoredDatabase &stored : store.databases()) {
        if (stored.identity == identity)
            return stored.key;
    }
    return -1;
}

// The times of the sessions samples of `identity` in the file at `path`, as
// a reader reads them: one per refresh recorded.
std::vector<qint64> refreshesIn(const QString &path, const DatabaseIdentity &identity)
{
    HistoryStore reader(path, HistoryStore::Access::ReadOnly);
    std::vector<qint64> times;
    for (const SessionPoint &point : reader.read(key(reader, identity), 0, now + 365 * day).sessions)
        times.push_back(point.at);
    return times;
}

std::vector<qint64> timesOf(const std::vector<CountPoint> &points)
{
    std::vector<qint64> times;
    for (const CountPoint &point : points)
        times.push_back(point.at);
    return times;
}

// A history file as the version before packed samples wrote it: rows only.
void writeEarlierLayout(const QString &path, qint64 at, qint64 usedKib)
{
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    const QByteArray sql = QStringLiteral(R"sql(
create table databases(id integer primary key, dbid integer not null, name text not null,
    instance text not null, unique(dbid, name, instance));
create table names(id integer primary key, text text not null unique);
create table tablespaces(db integer, name integer, at integer, span integer, contents integer,
    size integer, used integer, max integer, primary key(db, name, at)) without rowid;
create table datafiles(db integer, file integer, at integer, span integer, tablespace integer,
    size integer, max integer, primary key(db, file, at)) without rowid;
create table sessions(db integer, at integer, span integer, total integer, active integer,
    primary key(db, at)) without rowid;
create table counts(db integer, kind integer, name integer, at integer, span integer,
    count integer, primary key(db, kind, name, at)) without rowid;
create table breaks(db integer, at integer, ends integer, primary key(db, at, ends)) without rowid;
insert into databases values(1, 1111, 'PROD', 'prod1');
insert into names values(1, 'USERS'), (2, 'PERMANENT'), (3, 'SYSTEM');
insert into tablespaces values(1, 1, %1, 0, 2, 2048, %2, 4096);
insert into sessions values(1, %1, 0, 12, 3);
insert into counts values(1, 1, 3, %1, 0, 2);
)sql").arg(at).arg(usedKib).toUtf8();
    QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// The child of killedWhileWriting(): writes refreshes of 200 tablespaces
// until it is killed.
int writeUntilKilled(const QString &path)
{
    HistoryStore store(path);
    for (qint64 at = now;; at += 60) {
        SampleSet samples = samplesAt(at, 100);
        for (int i = 0; i < 200; ++i)
            samples.tablespaces.push_back({QStringLiteral("TS%1").arg(i), QStringLiteral("PERMANENT"), 1, at, 1});
        store.record(prod, samples);
        if (at == now) {
            QFile ready(path + QStringLiteral(".ready"));
            ready.open(QIODevice::WriteOnly);
        }
    }
}

} // namespace

class tst_HistoryStore : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(m_dir.isValid()); }
    void cleanup() { m_dir.remove(); m_dir = QTemporaryDir(); }

    void refreshRecordsOneSampleSet()
    {
        HistoryStore store(path());
        store.record(prod, samplesAt(now - 120, 100));
        store.record(prod, samplesAt(now - 60, 110));
        const HistoryRange range = store.read(key(store, prod), now - day, now);
        QCOMPARE(range.tablespaces.size(), std::size_t(2));
        const TablespaceSeries &users = range.tablespaces[1];
        QCOMPARE(users.name, QStringLiteral("USERS"));
        QCOMPARE(users.contents, QStringLiteral("PERMANENT"));
        QCOMPARE(users.points.size(), std::size_t(2));
        QCOMPARE(users.points[1].at, now - 60);
        QCOMPARE(users.points[1].usedMb, 110 / 1024.0);
        QCOMPARE(users.points[1].maxMb, 4.0);
        QCOMPARE(range.tablespaces[0].contents, QStringLiteral("TEMPORARY"));
        QCOMPARE(range.sessions.size(), std::size_t(2));
        QCOMPARE(range.sessions[0].total, 12);
        QCOMPARE(range.sessions[0].active, 3);
        // The data file did not change: written once.
        QCOMPARE(count(path(), "select count(*) from datafiles"), 1);
        const HistoryCounts counts = store.readCounts(key(store, prod), now - day, now);
        QCOMPARE(counts.programs.size(), std::size_t(1));
        QCOMPARE(counts.programs[0].name, QStringLiteral("sqlplus"));
        QCOMPARE(timesOf(counts.programs[0].points), (std::vector<qint64>{now - 120, now - 60}));
        QCOMPARE(counts.programs[0].points[1].count, 2);
        QCOMPARE(counts.users.size(), std::size_t(1));
        QCOMPARE(counts.users[0].name, QStringLiteral("SYSTEM"));
        QCOMPARE(timesOf(counts.users[0].points), (std::vector<qint64>{now - 120, now - 60}));
    }

    // The samples of the last days, packed as they come, read back exactly:
    // every 5 s across hours, with sizes that jump up and down, written by
    // two stores in turn (a second instance) and by a store opened anew
    // (that knows nothing of what the file holds), then folded.
    void recentSamplesReadBackExactly()
    {
        const qint64 start = now - 2 * hour - 30;
        std::vector<qint64> times, used;
        {
            HistoryStore first(path());
            HistoryStore second(path());
            for (qint64 at = start, i = 0; at < start + 2 * hour + 60; at += 5, ++i) {
                const qint64 value = i % 97 == 0 ? (qint64(1) << 40) - i : 1000 + (i * 7919) % 5000;
                SampleSet samples = samplesAt(at, value);
                samples.programs[0].count = i % 5;
                (i % 3 == 0 ? second : first).record(prod, samples);
                times.push_back(at);
                used.push_back(value);
            }
        }
        HistoryStore store(path());
        SampleSet last = samplesAt(now + hour + 10, 7);
        store.record(prod, last);
        times.push_back(last.at);
        used.push_back(7);

        const auto check = [&](const char *when) {
            const HistoryRange range = store.read(key(store, prod), 0, now + day);
            const TablespaceSeries &users = range.tablespaces[1];
            QVERIFY2(users.points.size() == times.size(), when);
            for (std::size_t i = 0; i < times.size(); ++i) {
                QCOMPARE(users.points[i].at, times[i]);
                QCOMPARE(users.points[i].span, 0);
                QCOMPARE(users.points[i].usedMb, double(used[i]) / 1024);
                QCOMPARE(users.points[i].sizeMb, 2.0);
            }
            QCOMPARE(range.tablespaces[0].points.size(), times.size());
            const HistoryCounts counts = store.readCounts(key(store, prod), 0, now + day);
            QCOMPARE(timesOf(counts.programs[0].points), times);
            QCOMPARE(timesOf(counts.users[0].points), times);
            for (std::size_t i = 0; i + 1 < times.size(); ++i)
                QCOMPARE(counts.programs[0].points[i].count, qint64(i % 5));
        };
        check("before folding");
        store.fold(now + day); // within 8 days: nothing folds
        check("after folding");
    }

    void databasesStayApart()
    {
        HistoryStore store(path());
        store.record(prod, samplesAt(now - 60, 100));
        store.record(test, samplesAt(now - 60, 900));
        store.record(test, samplesAt(now - 30, 950));
        store.recordBreak(test, {now - 45, true});
        QCOMPARE(store.databases().size(), std::size_t(2));
        QCOMPARE(store.databases().front().identity, test); // the latest sample first
        const HistoryRange ofProd = store.read(key(store, prod), 0, now);
        QCOMPARE(ofProd.tablespaces[1].points.size(), std::size_t(1));
        QCOMPARE(ofProd.tablespaces[1].points[0].usedMb, 100 / 1024.0);
        QVERIFY(ofProd.breaks.empty());
        const HistoryRange ofTest = store.read(key(store, test), 0, now);
        QCOMPARE(ofTest.tablespaces[1].points.size(), std::size_t(2));
        QCOMPARE(ofTest.breaks.size(), std::size_t(1));
        // Another instance of the same database is another database here.
        const DatabaseIdentity otherInstance{1111, QStringLiteral("PROD"), QStringLiteral("prod2")};
        store.record(otherInstance, samplesAt(now - 10, 1));
        QCOMPARE(store.databases().size(), std::size_t(3));
    }

    // Samples every ten minutes at the given age, folded at `now`: how many
    // are left of that age and how far apart.
    void retentionFolds_data()
    {
        QTest::addColumn<qint64>("age");
        QTest::addColumn<int>("left");
        QTest::addColumn<qint64>("span");
        QTest::newRow("an hour old: every sample") << hour << 6 << qint64(0);
        QTest::newRow("7 days old: every sample") << 7 * day << 6 << qint64(0);
        QTest::newRow("9 days old: one an hour") << 9 * day << 1 << hour;
        QTest::newRow("399 days old: one an hour") << 399 * day << 1 << hour;
        QTest::newRow("401 days old: one a day") << 401 * day << 1 << day;
        QTest::newRow("3 years old: one a day") << 3 * 365 * day << 1 << day;
    }
    void retentionFolds()
    {
        QFETCH(qint64, age);
        QFETCH(int, left);
        QFETCH(qint64, span);
        HistoryStore store(path());
        const qint64 start = now - age;
        for (int i = 0; i < 6; ++i)
            store.record(prod, samplesAt(start + i * 600, 100 + i));
        // Folded twice, as a year of refreshes would: the second changes nothing.
        store.fold(std::min(now, start + 8 * day + 2 * hour));
        store.fold(now);
        store.fold(now);
        const HistoryRange range = store.read(key(store, prod), 0, now);
        const std::vector<TablespacePoint> &points = range.tablespaces[1].points;
        QCOMPARE(int(points.size()), left);
        QCOMPARE(points.back().span, span);
        // The values are the last sample's of the bucket.
        QCOMPARE(points.back().usedMb, 105 / 1024.0);
        QCOMPARE(int(range.sessions.size()), left);
        QCOMPARE(range.sessions.back().span, span);
        QCOMPARE(count(path(), "select count(*) from datafiles"), 1);
    }

    // Folded samples read back exactly: sizes from nothing to a petabyte that
    // rise and fall, a tablespace whose contents changed, each hour's last.
    void foldedValuesReadBackExactly()
    {
        const std::vector<qint64> used = {5'000'000'000, 100, 3'000'000'000, 0, 7, qint64(1) << 40};
        HistoryStore store(path());
        const qint64 start = now - 9 * day;
        for (std::size_t i = 0; i < used.size(); ++i) {
            SampleSet samples = samplesAt(start + qint64(i) * hour, used[i]);
            samples.tablespaces[0].sizeKib = used[i] / 2 + 1;
            if (i == used.size() - 1)
                samples.tablespaces[0].contents = QStringLiteral("UNDO");
            store.record(prod, samples);
            store.record(prod, samplesAt(start + qint64(i) * hour + 600, 999)); // not its hour's last
            samples.at += 1200;
            store.record(prod, samples);
        }
        store.fold(now);
        const HistoryRange range = store.read(key(store, prod), start, now);
        const TablespaceSeries &users = range.tablespaces[1];
        QCOMPARE(users.contents, QStringLiteral("UNDO"));
        QCOMPARE(users.points.size(), used.size());
        for (std::size_t i = 0; i < used.size(); ++i) {
            QCOMPARE(users.points[i].at, start + qint64(i) * hour + 1200);
            QCOMPARE(users.points[i].span, hour);
            QCOMPARE(users.points[i].usedMb, double(used[i]) / 1024);
            QCOMPARE(users.points[i].sizeMb, double(used[i] / 2 + 1) / 1024);
            QCOMPARE(users.points[i].maxMb, 4.0);
        }
        // A range that begins within a folded day holds only its own points.
        const HistoryRange later = store.read(key(store, prod), start + 2 * hour, now);
        QCOMPARE(later.tablespaces[1].points.size(), used.size() - 2);
    }

    // A file an earlier version wrote (rows only, no packed blobs) reads in
    // the Tendencias window before this version first writes to it, its rows
    // read beside the packed samples after, and fold into blobs as they age.
    void earlierFileReadsBeforeItsFirstWrite()
    {
        writeEarlierLayout(path(), now - 60, 100);
        {
            HistoryStore reader(path(), HistoryStore::Access::ReadOnly);
            const HistoryRange range = reader.read(key(reader, prod), now - day, now);
            QCOMPARE(range.tablespaces.size(), std::size_t(1));
            QCOMPARE(range.tablespaces[0].points.size(), std::size_t(1));
            QCOMPARE(range.tablespaces[0].points[0].usedMb, 100 / 1024.0);
            QCOMPARE(reader.readCounts(key(reader, prod), now - day, now).users[0].points.size(), std::size_t(1));
        }
        HistoryStore store(path());
        store.record(prod, samplesAt(now, 110));
        const auto usedOfUsers = [&] {
            std::vector<double> used;
            for (const TablespacePoint &point : store.read(key(store, prod), 0, now + 30 * day).tablespaces[1].points)
                used.push_back(point.usedMb * 1024);
            return used;
        };
        QCOMPARE(usedOfUsers(), (std::vector<double>{100, 110}));
        store.fold(now + 10 * day);
        QCOMPARE(usedOfUsers(), (std::vector<double>{100, 110}));
        QCOMPARE(count(path(), "select count(*) from tablespaces"), 0);
        QCOMPARE(store.readCounts(key(store, prod), 0, now + day).users[0].points.size(), std::size_t(2));
    }

    // A damaged file is moved aside, a new one started, and the user is told
    // once; the writes after it go into the new file.
    void damagedFileMovedAside()
    {
        QFile damaged(path());
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray(8192, 'x'));
        damaged.close();

        HistoryWriter writer(path());
        QSignalSpy problems(&writer, &HistoryWriter::problem);
        QSignalSpy recorded(&writer, &HistoryWriter::recorded);
        writer.record(prod, samplesAt(now - 60, 100));
        writer.record(prod, samplesAt(now - 30, 100));
        QTRY_COMPARE(recorded.size(), 2);
        QCOMPARE(problems.size(), 1);
        QVERIFY(problems[0][0].toString().contains(QStringLiteral("dañado")));
        const QStringList aside = QDir(m_dir.path()).entryList({QStringLiteral("history.sqlite.danado-*")});
        QCOMPARE(aside.size(), 1);
        QVERIFY(problems[0][0].toString().contains(aside[0]));
        QCOMPARE(refreshesIn(path(), prod), (std::vector<qint64>{now - 60, now - 30}));
    }

    // A second instance holding the file: the refreshes meanwhile are lost,
    // the user is told once, and writing resumes when the file is free.
    void lockedFileSkipsAndResumes()
    {
        { HistoryStore create(path()); }
        sqlite3 *other = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path()).constData(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);

        HistoryWriter writer(path(), nullptr, std::chrono::milliseconds(50));
        QSignalSpy problems(&writer, &HistoryWriter::problem);
        QSignalSpy recorded(&writer, &HistoryWriter::recorded);
        for (int i = 0; i < 3; ++i)
            writer.record(prod, samplesAt(now - 60 + i, 100));
        QTRY_COMPARE(problems.size(), 1);
        QTest::qWait(300);
        QCOMPARE(problems.size(), 1);
        QVERIFY(problems[0][0].toString().contains(QStringLiteral("bloqueado")));
        QCOMPARE(recorded.size(), 0);

        sqlite3_exec(other, "commit", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        writer.record(prod, samplesAt(now, 100));
        QTRY_COMPARE(recorded.size(), 1);
        QCOMPARE(refreshesIn(path(), prod), std::vector<qint64>{now});
    }

    // A folder that cannot be written (a full disk says so the same way).
    void unwritableFolderTellsOnce()
    {
        QFile blocker(m_dir.filePath(QStringLiteral("notafolder")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        HistoryWriter writer(m_dir.filePath(QStringLiteral("notafolder/history.sqlite")));
        QSignalSpy problems(&writer, &HistoryWriter::problem);
        writer.record(prod, samplesAt(now, 1));
        writer.record(prod, samplesAt(now + 60, 1));
        QTRY_COMPARE(problems.size(), 1);
        QTest::qWait(200);
        QCOMPARE(problems.size(), 1);
        QVERIFY(problems[0][0].toString().startsWith(QStringLiteral("No se puede escribir el historial")));
    }

    // kill -9 in the middle of the writes: every committed refresh is there
    // and the file reads as sound.
    void killedWhileWriting()
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TST_HISTORY_WRITE_UNTIL_KILLED"), path());
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path() + QStringLiteral(".ready")), 20000);
        QTest::qWait(300);
        child.kill();
        QVERIFY(child.waitForFinished());

        HistoryStore store(path()); // runs SQLite's quick check, which a damaged file fails
        // Each committed refresh whole: its sessions, every tablespace's
        // sample and every count, with their values.
        const std::vector<qint64> refreshes = refreshesIn(path(), prod);
        QVERIFY(!refreshes.empty());
        for (std::size_t i = 0; i < refreshes.size(); ++i)
            QCOMPARE(refreshes[i], now + qint64(i) * 60);
        const HistoryRange range = store.read(key(store, prod), 0, now + 365 * day);
        QCOMPARE(range.tablespaces.size(), std::size_t(202));
        for (const TablespaceSeries &series : range.tablespaces) {
            QCOMPARE(series.points.size(), refreshes.size());
            for (std::size_t i = 0; i < refreshes.size(); ++i) {
                QCOMPARE(series.points[i].at, refreshes[i]);
                const qint64 used = series.name == QLatin1String("USERS") ? 100
                    : series.name == QLatin1String("TEMP")                ? 0
                                                                          : refreshes[i];
                QCOMPARE(series.points[i].usedMb, double(used) / 1024);
            }
        }
        const HistoryCounts counts = store.readCounts(key(store, prod), 0, now + 365 * day);
        QCOMPARE(timesOf(counts.programs[0].points), refreshes);
        QCOMPARE(timesOf(counts.users[0].points), refreshes);
    }

private:
    QString path() const { return m_dir.filePath(QStringLiteral("history.sqlite")); }
    QTemporaryDir m_dir;
};

int main(int argc, char **argv)
{
    if (const QString path = qEnvironmentVariable("TST_HISTORY_WRITE_UNTIL_KILLED"); !path.isEmpty())
        return writeUntilKilled(path);
    QCoreApplication application(argc, argv);
    tst_HistoryStore test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_historystore.moc"
