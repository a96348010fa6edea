// Names (tablespaces, files, programs, users, contents) are stored once and
// referred to by number, and sizes as whole KiB. The samples of the last 8
// days are rows, one per tablespace and count per refresh, keyed by
// (database, what, time) without a rowid: a range read is one index walk.
// Folding packs what is older into one blob per series and day (hourly
// points) or 24 days (daily points), a few bytes a point (HistoryPacking), so
// that a year of 50 tablespaces is a year of blobs, not of rows. Sessions and
// data files (written only when they change) stay rows, folded in place.
#include "HistoryStore.h"

#include "HistoryPacking.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <map>
#include <sqlite3.h>

namespace {

constexpr const char *schema = R"sql(
create table if not exists databases(id integer primary key, dbid integer not null, name text not null,
    instance text not null, unique(dbid, name, instance));
create table if not exists names(id integer primary key, text text not null unique);
create table if not exists tablespaces(db integer, name integer, at integer, span integer, contents integer,
    size integer, used integer, max integer, primary key(db, name, at)) without rowid;
create table if not exists datafiles(db integer, file integer, at integer, span integer, tablespace integer,
    size integer, max integer, primary key(db, file, at)) without rowid;
create table if not exists sessions(db integer, at integer, span integer, total integer, active integer,
    primary key(db, at)) without rowid;
create table if not exists counts(db integer, kind integer, name integer, at integer, span integer,
    count integer, primary key(db, kind, name, at)) without rowid;
create table if not exists breaks(db integer, at integer, ends integer, primary key(db, at, ends)) without rowid;
create table if not exists tablespaces_folded(db integer, name integer, span integer, start integer, points blob,
    primary key(db, name, span, start)) without rowid;
create table if not exists counts_folded(db integer, kind integer, name integer, span integer, start integer,
    points blob, primary key(db, kind, name, span, start)) without rowid;
)sql";

// A folded blob holds one `span`'s points over `span` * pointsPerPack
// seconds from `start`: a day of hours, 24 days of days.
constexpr qint64 pointsPerPack = 24;
// The most time a blob can cover, to find those that reach into a range.
constexpr qint64 longestPack = HistoryRetention::day * pointsPerPack;

// The tables folded in place by age: what keys a row besides the time, and
// its values.
struct FoldedTable
{
    const char *name;
    const char *keys;
    const char *values;
};
constexpr FoldedTable foldedTables[] = {
    {"datafiles", "db, file", "tablespace, size, max"},
    {"sessions", "db", "total, active"},
};

// The tables packed as they fold: the rows' table, the blobs' table, the
// key columns and the values (HistoryPacking::maxValues at most).
struct PackedTable
{
    const char *rows;
    const char *packs;
    const char *keys;
    int keyCount;
    const char *values;
    int width;
};
constexpr PackedTable packedTables[] = {
    {"tablespaces", "tablespaces_folded", "db, name", 2, "contents, size, used, max", 4},
    {"counts", "counts_folded", "db, kind, name", 3, "count", 1},
};

enum CountKind { programCount = 0, userCount = 1 };

[[noreturn]] void fail(sqlite3 *db, int code)
{
    const int primary = code & 0xff;
    const HistoryFailure::Kind kind = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB
        ? HistoryFailure::Kind::Damaged
        : primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? HistoryFailure::Kind::Locked
                                                             : HistoryFailure::Kind::NotWritten;
    throw HistoryFailure(db ? sqlite3_errmsg(db) : sqlite3_errstr(code), kind);
}

void check(sqlite3 *db, int code)
{
    if (code != SQLITE_OK && code != SQLITE_ROW && code != SQLITE_DONE)
        fail(db, code);
}

void execute(sqlite3 *db, const char *sql)
{
    check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr));
}

// One prepared statement, finalized on every path.
class Statement
{
public:
    Statement(sqlite3 *db, const char *sql) : m_db(db) { check(db, sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr)); }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Statement &bind(int index, qint64 value)
    {
        check(m_db, sqlite3_bind_int64(m_statement, index, value));
        return *this;
    }
    Statement &bind(int index, const QString &text)
    {
        const QByteArray bytes = text.toUtf8();
        check(m_db, sqlite3_bind_text(m_statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // True while there is a row to read.
    bool step()
    {
        const int code = sqlite3_step(m_statement);
        check(m_db, code);
        return code == SQLITE_ROW;
    }
    // Runs it once more with new bindings.
    void run()
    {
        step();
        sqlite3_reset(m_statement);
    }
    Statement &bind(int index, const QByteArray &blob)
    {
        check(m_db, sqlite3_bind_blob64(m_statement, index, blob.constData(), sqlite3_uint64(blob.size()),
                                        SQLITE_TRANSIENT));
        return *this;
    }
    qint64 integer(int column) const { return sqlite3_column_int64(m_statement, column); }
    QByteArray blob(int column) const
    {
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(m_statement, column)),
                          sqlite3_column_bytes(m_statement, column));
    }
    QString text(int column) const
    {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column)),
                                 sqlite3_column_bytes(m_statement, column));
    }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
};

// Rolls back unless committed, so a failure leaves the file as it was.
class Transaction
{
public:
    explicit Transaction(sqlite3 *db) : m_db(db) { execute(db, "begin immediate"); }
    ~Transaction()
    {
        if (m_db)
            sqlite3_exec(m_db, "rollback", nullptr, nullptr, nullptr);
    }
    void commit()
    {
        execute(m_db, "commit");
        m_db = nullptr;
    }

private:
    sqlite3 *m_db;
};

// Folds the rows of one span older than `cut` into one row per `span`
// bucket, keeping the time and values of each bucket's last sample.
void foldTable(sqlite3 *db, const FoldedTable &table, qint64 from, qint64 span, qint64 cut)
{
    const QByteArray sql = QStringLiteral(
        "create temp table folding as select %1, at / %3 * %3 as bucket, %2, max(at) as last"
        " from %4 where span = %5 and at < %6 group by %1, at / %3;"
        "delete from %4 where span = %5 and at < %6;"
        "insert or replace into %4 (%1, at, span, %2) select %1, last, %3, %2 from folding;"
        "drop table folding;")
        .arg(QLatin1String(table.keys), QLatin1String(table.values)).arg(span)
        .arg(QLatin1String(table.name)).arg(from).arg(cut).toUtf8();
    execute(db, sql.constData());
}

// Adds `points` to the blob of `keys` for `span` from `start`, keeping the
// last point of each `span`.
void addToPack(sqlite3 *db, const PackedTable &table, const std::vector<qint64> &keys, qint64 span, qint64 start,
               std::vector<HistoryPacking::Point> points)
{
    QString match;
    for (const QString &key : QString::fromLatin1(table.keys).split(QStringLiteral(", ")))
        match += key + QStringLiteral(" = ? and ");
    const int count = int(keys.size());
    Statement find(db, QStringLiteral("select points from %1 where %2span = ? and start = ?")
                           .arg(QLatin1String(table.packs), match).toUtf8().constData());
    for (int i = 0; i < count; ++i)
        find.bind(i + 1, keys[std::size_t(i)]);
    find.bind(count + 1, span).bind(count + 2, start);
    if (find.step()) {
        const std::vector<HistoryPacking::Point> packed = HistoryPacking::unpack(find.blob(0), start, table.width);
        points.insert(points.end(), packed.begin(), packed.end());
    }
    points = HistoryPacking::lastPerBucket(std::move(points), span);
    Statement write(db, QStringLiteral("insert or replace into %1(%2, span, start, points) values(%3?, ?, ?)")
                            .arg(QLatin1String(table.packs), QLatin1String(table.keys),
                                 QStringLiteral("?, ").repeated(count)).toUtf8().constData());
    for (int i = 0; i < count; ++i)
        write.bind(i + 1, keys[std::size_t(i)]);
    write.bind(count + 1, span).bind(count + 2, start).bind(count + 3, HistoryPacking::pack(points, start, table.width));
    write.run();
}

// Moves the rows older than `cut` into hourly blobs, one per series and day.
void packRows(sqlite3 *db, const PackedTable &table, qint64 cut)
{
    using namespace HistoryRetention;
    Statement rows(db, QStringLiteral("select %1, at, %2 from %3 where at < ? order by %1, at")
                           .arg(QLatin1String(table.keys), QLatin1String(table.values), QLatin1String(table.rows))
                           .toUtf8().constData());
    rows.bind(1, cut);
    std::vector<qint64> keys, rowKeys(std::size_t(table.keyCount));
    qint64 start = -1;
    std::vector<HistoryPacking::Point> points;
    while (rows.step()) {
        for (int i = 0; i < table.keyCount; ++i)
            rowKeys[std::size_t(i)] = rows.integer(i);
        HistoryPacking::Point point;
        point.at = rows.integer(table.keyCount);
        for (int i = 0; i < table.width; ++i)
            point.values[std::size_t(i)] = rows.integer(table.keyCount + 1 + i);
        const qint64 rowStart = point.at / day * day;
        if (rowKeys != keys || rowStart != start) {
            if (!points.empty())
                addToPack(db, table, keys, hour, start, std::move(points));
            points.clear();
            keys = rowKeys;
            start = rowStart;
        }
        points.push_back(point);
    }
    if (!points.empty())
        addToPack(db, table, keys, hour, start, std::move(points));
    Statement remove(db, QStringLiteral("delete from %1 where at < ?").arg(QLatin1String(table.rows)).toUtf8().constData());
    remove.bind(1, cut).run();
}

// Folds the hourly blobs of days older than `cut` into daily ones.
void packDays(sqlite3 *db, const PackedTable &table, qint64 cut)
{
    using namespace HistoryRetention;
    Statement days(db, QStringLiteral("select %1, start, points from %2 where span = ? and start + ? <= ?")
                           .arg(QLatin1String(table.keys), QLatin1String(table.packs)).toUtf8().constData());
    days.bind(1, hour).bind(2, day).bind(3, cut);
    std::vector<qint64> keys(std::size_t(table.keyCount));
    while (days.step()) {
        for (int i = 0; i < table.keyCount; ++i)
            keys[std::size_t(i)] = days.integer(i);
        const qint64 start = days.integer(table.keyCount);
        addToPack(db, table, keys, day, start / longestPack * longestPack,
                  HistoryPacking::lastPerBucket(HistoryPacking::unpack(days.blob(table.keyCount + 1), start, table.width),
                                                day));
    }
    Statement remove(db, QStringLiteral("delete from %1 where span = ? and start + ? <= ?")
                             .arg(QLatin1String(table.packs)).toUtf8().constData());
    remove.bind(1, hour).bind(2, day).bind(3, cut).run();
}

} // namespace

HistoryStore::HistoryStore(const QString &path, Access access, std::chrono::milliseconds busyWait)
{
    int flags = SQLITE_OPEN_NOMUTEX;
    if (access == Access::ReadWrite) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    } else {
        flags |= SQLITE_OPEN_READONLY;
    }
    const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
    try {
        check(m_db, opened);
        check(m_db, sqlite3_busy_timeout(m_db, int(busyWait.count())));
        if (access == Access::ReadWrite) {
            // A new file gives the pages that folding frees back to the disk
            // (set before WAL mode writes the file's first page). The WAL is
            // cut back to 4 MB after each checkpoint: a fold's transaction
            // would otherwise leave it at its largest for good.
            execute(m_db, "pragma auto_vacuum = incremental; pragma journal_mode = wal; pragma synchronous = normal;"
                          "pragma journal_size_limit = 4194304");
            Statement integrity(m_db, "pragma quick_check");
            if (integrity.step() && integrity.text(0) != QLatin1String("ok"))
                throw HistoryFailure(integrity.text(0).toStdString(), HistoryFailure::Kind::Damaged);
            execute(m_db, schema);
        } else {
            // A file of an earlier version that this one has not written to
            // yet has rows only.
            Statement packed(m_db, "select 1 from sqlite_schema where name = 'tablespaces_folded'");
            m_packed = packed.step();
        }
    } catch (...) {
        sqlite3_close(m_db);
        throw;
    }
}

HistoryStore::~HistoryStore()
{
    sqlite3_close(m_db);
}

qint64 HistoryStore::databaseKey(const DatabaseIdentity &identity)
{
    Statement insert(m_db, "insert or ignore into databases(dbid, name, instance) values(?, ?, ?)");
    insert.bind(1, identity.dbid).bind(2, identity.name).bind(3, identity.instance).run();
    Statement find(m_db, "select id from databases where dbid = ? and name = ? and instance = ?");
    find.bind(1, identity.dbid).bind(2, identity.name).bind(3, identity.instance);
    find.step();
    return find.integer(0);
}

// Cached: a name's number never changes within a file. Called inside the
// record's transaction, so a rollback may leave a cached name the file lost;
// a failed record therefore clears the cache.
qint64 HistoryStore::nameKey(const QString &name)
{
    if (const auto known = m_names.constFind(name); known != m_names.constEnd())
        return *known;
    Statement insert(m_db, "insert or ignore into names(text) values(?)");
    insert.bind(1, name).run();
    Statement find(m_db, "select id from names where text = ?");
    find.bind(1, name);
    find.step();
    return m_names[name] = find.integer(0);
}

void HistoryStore::record(const DatabaseIdentity &identity, const SampleSet &samples)
{
    QHash<QString, std::pair<qint64, qint64>> files;
    try {
        Transaction transaction(m_db);
        const qint64 db = databaseKey(identity);
        files = m_files.value(db);
        Statement tablespace(m_db, "insert or replace into tablespaces values(?, ?, ?, 0, ?, ?, ?, ?)");
        for (const TablespaceSample &sample : samples.tablespaces) {
            tablespace.bind(1, db).bind(2, nameKey(sample.name)).bind(3, samples.at).bind(4, nameKey(sample.contents))
                .bind(5, sample.sizeKib).bind(6, sample.usedKib).bind(7, sample.maxKib).run();
        }
        Statement file(m_db, "insert or replace into datafiles values(?, ?, ?, 0, ?, ?, ?)");
        for (const DataFileSample &sample : samples.dataFiles) {
            const std::pair<qint64, qint64> sizes{sample.sizeKib, sample.maxKib};
            auto known = files.find(sample.file);
            if (known != files.end() && *known == sizes)
                continue;
            files.insert(sample.file, sizes);
            file.bind(1, db).bind(2, nameKey(sample.file)).bind(3, samples.at).bind(4, nameKey(sample.tablespace))
                .bind(5, sample.sizeKib).bind(6, sample.maxKib).run();
        }
        Statement sessions(m_db, "insert or replace into sessions values(?, ?, 0, ?, ?)");
        sessions.bind(1, db).bind(2, samples.at).bind(3, samples.sessions).bind(4, samples.activeSessions).run();
        Statement count(m_db, "insert or replace into counts values(?, ?, ?, ?, 0, ?)");
        for (const auto &[kind, counts] : {std::pair{programCount, &samples.programs}, std::pair{userCount, &samples.users}}) {
            for (const NamedCount &named : *counts)
                count.bind(1, db).bind(2, kind).bind(3, nameKey(named.name)).bind(4, samples.at).bind(5, named.count).run();
        }
        transaction.commit();
        m_files.insert(db, files);
    } catch (const HistoryFailure &) {
        m_names.clear();
        throw;
    }
}

void HistoryStore::recordBreak(const DatabaseIdentity &identity, RunBreak runBreak)
{
    Transaction transaction(m_db);
    Statement insert(m_db, "insert or ignore into breaks values(?, ?, ?)");
    insert.bind(1, databaseKey(identity)).bind(2, runBreak.at).bind(3, runBreak.ends ? 1 : 0).run();
    transaction.commit();
}

// Cuts fall on whole hours and days, so a bucket is folded once, whole.
void HistoryStore::fold(qint64 now)
{
    using namespace HistoryRetention;
    const qint64 hourlyCut = (now - everySampleFor) / hour * hour;
    const qint64 dailyCut = (now - hourlyFor) / day * day;
    Transaction transaction(m_db);
    for (const FoldedTable &table : foldedTables) {
        foldTable(m_db, table, 0, hour, hourlyCut);
        foldTable(m_db, table, hour, day, dailyCut);
    }
    for (const PackedTable &table : packedTables) {
        packRows(m_db, table, hourlyCut);
        if (dailyCut > m_daysFoldedBefore)
            packDays(m_db, table, dailyCut);
    }
    Statement breaks(m_db, "delete from breaks where at < ?");
    breaks.bind(1, hourlyCut).run();
    transaction.commit();
    m_daysFoldedBefore = std::max(m_daysFoldedBefore, dailyCut);
    execute(m_db, "pragma incremental_vacuum");
}

std::vector<StoredDatabase> HistoryStore::databases()
{
    std::vector<StoredDatabase> stored;
    Statement list(m_db, "select d.id, d.dbid, d.name, d.instance, (select max(at) from sessions s where s.db = d.id)"
                         " from databases d order by 5 desc");
    while (list.step())
        stored.push_back({list.integer(0), {list.integer(1), list.text(2), list.text(3)}, list.integer(4)});
    return stored;
}

HistoryRange HistoryStore::read(qint64 database, qint64 from, qint64 to)
{
    using namespace HistoryRetention;
    QHash<qint64, QString> names;
    Statement allNames(m_db, "select id, text from names");
    while (allNames.step())
        names.insert(allNames.integer(0), allNames.text(1));
    // Per tablespace by name: its points with their contents, from the blobs
    // and the rows.
    std::map<QString, std::vector<std::pair<TablespacePoint, qint64>>> byName;
    const auto add = [&](qint64 name, qint64 at, qint64 span, qint64 contents, qint64 size, qint64 used, qint64 max) {
        byName[names.value(name)].push_back(
            {{at, span, double(used) / 1024, double(size) / 1024, double(max) / 1024}, contents});
    };
    if (m_packed) {
        Statement packs(m_db, "select name, span, start, points from tablespaces_folded"
                              " where db = ? and start < ? and start > ?");
        packs.bind(1, database).bind(2, to).bind(3, from - longestPack);
        while (packs.step()) {
            const qint64 span = packs.integer(1);
            const std::vector<HistoryPacking::Point> points =
                HistoryPacking::unpack(packs.blob(3), packs.integer(2), packedTables[0].width);
            for (const HistoryPacking::Point &point : points) {
                if (point.at >= from && point.at < to)
                    add(packs.integer(0), point.at, span, point.values[0], point.values[1], point.values[2],
                        point.values[3]);
            }
        }
    }
    Statement rows(m_db, "select name, at, span, contents, size, used, max from tablespaces"
                         " where db = ? and at >= ? and at < ?");
    rows.bind(1, database).bind(2, from).bind(3, to);
    while (rows.step())
        add(rows.integer(0), rows.integer(1), rows.integer(2), rows.integer(3), rows.integer(4), rows.integer(5),
            rows.integer(6));
    HistoryRange range;
    for (auto &[name, points] : byName) {
        std::stable_sort(points.begin(), points.end(),
                         [](const auto &a, const auto &b) { return a.first.at < b.first.at; });
        TablespaceSeries &series = range.tablespaces.emplace_back();
        series.name = name;
        series.contents = names.value(points.back().second);
        series.points.reserve(points.size());
        for (const auto &[point, contents] : points)
            series.points.push_back(point);
    }
    Statement sessions(m_db, "select at, span, total, active from sessions where db = ? and at >= ? and at < ? order by at");
    sessions.bind(1, database).bind(2, from).bind(3, to);
    while (sessions.step())
        range.sessions.push_back({sessions.integer(0), sessions.integer(1), sessions.integer(2), sessions.integer(3)});
    Statement breaks(m_db, "select at, ends from breaks where db = ? and at >= ? and at < ? order by at");
    breaks.bind(1, database).bind(2, from).bind(3, to);
    while (breaks.step())
        range.breaks.push_back({breaks.integer(0), breaks.integer(1) != 0});
    return range;
}
