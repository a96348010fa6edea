// Names (tablespaces, files, programs, users, contents) are stored once and
// referred to by number, and sizes as whole KiB. The samples of tablespaces
// and counts are packed (HistoryPacking), a few bytes a point: those of the
// last 8 days in blobs of a series' hour (a few when refreshes come often),
// each refresh appending its point; folding moves them into one blob per series and day (hourly points)
// or 24 days (daily points), so that a year of 50 tablespaces is a year of
// blobs, not of rows. Sessions and data files (written only when they
// change) stay rows, folded in place. Earlier versions kept the recent
// samples as rows: they are still read, and folded into blobs as they age.
#include "HistoryStore.h"

#include "HistoryPacking.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <array>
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

// The tables of packed series: the rows' table (earlier versions), the
// blobs' table, the key columns (the database's, then the series'), and
// the values (HistoryPacking::maxValues at most).
struct PackedTable
{
    const char *rows;
    const char *packs;
    const char *keys;
    int keyCount;
    const char *series; // the keys less the database's
    const char *values;
    int width;
};
constexpr PackedTable packedTables[] = {
    {"tablespaces", "tablespaces_folded", "db, name", 2, "name", "contents, size, used, max", 4},
    {"counts", "counts_folded", "db, kind, name", 3, "kind, name", "count", 1},
};
enum PackedTableIndex { tablespaceSeries = 0, countSeries = 1 };
// The most keys of a series (besides the database's).
constexpr int maxSeriesKeys = 2;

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
        reset();
    }
    void reset() { sqlite3_reset(m_statement); }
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

// "db = ? and name = ? and ": the series' keys, to be bound in order.
QString keyMatch(const PackedTable &table)
{
    QString match;
    for (const QString &key : QString::fromLatin1(table.keys).split(QStringLiteral(", ")))
        match += key + QStringLiteral(" = ? and ");
    return match;
}

// Adds `points` to the blob of `keys` for `span` from `start`, keeping the
// last point of each `span`.
void addToPack(sqlite3 *db, const PackedTable &table, const std::vector<qint64> &keys, qint64 span, qint64 start,
               std::vector<HistoryPacking::Point> points)
{
    const QString match = keyMatch(table);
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

// A blob of samples as taken is closed at this many bytes: one that stays
// within its row's page is rewritten by an append, not copied page by page
// as one that overflows is (an hour of refreshes every 5 s would).
constexpr qint64 chunkBytes = 900;

// Appends each refresh's point of a series to the series' newest blob of
// samples as taken (span 0): one per hour, or more once one is full, each
// keyed by its first point's time. The point goes in as its difference from
// the blob's last point, which the tail kept in memory knows. A blob whose
// length is not the one known (the first refresh since the file opened,
// another program that wrote to it) is read back once instead. Statements
// prepared once per refresh.
class SeriesAppender
{
public:
    SeriesAppender(sqlite3 *db, PackedTableIndex index, std::map<std::vector<qint64>, SeriesTail> &tails)
        : m_db(db), m_index(index), m_table(packedTables[index]), m_tails(tails),
          m_extend(db, QStringLiteral("update %1 set points = cast(points || ? as blob)"
                                      " where %2span = 0 and start = ? and length(points) = ?")
                           .arg(QLatin1String(m_table.packs), keyMatch(m_table)).toUtf8().constData()),
          m_find(db, QStringLiteral("select start, points from %1 where %2span = 0 and start >= ? and start < ?"
                                    " order by start desc limit 1")
                         .arg(QLatin1String(m_table.packs), keyMatch(m_table)).toUtf8().constData()),
          m_write(db, QStringLiteral("insert or replace into %1(%2, span, start, points) values(%3, ?, ?)")
                          .arg(QLatin1String(m_table.packs), QLatin1String(m_table.keys),
                               QStringLiteral("?, ").repeated(m_table.keyCount) + QLatin1Char('0'))
                          .toUtf8().constData())
    {
    }

    // `keys`: the database's and the series'.
    void add(const std::vector<qint64> &keys, const HistoryPacking::Point &point)
    {
        using HistoryRetention::hour;
        const qint64 hourStart = point.at / hour * hour;
        std::vector<qint64> tailKey{m_index};
        tailKey.insert(tailKey.end(), keys.begin(), keys.end());
        SeriesTail &tail = m_tails[tailKey];
        QByteArray bytes;
        if (tail.start / hour * hour == hourStart && tail.length > 0) {
            HistoryPacking::append(bytes, tail.last, point, m_table.width);
            if (tail.length + bytes.size() <= chunkBytes) {
                bindKeys(m_extend, keys, 2).bind(1, bytes).bind(m_table.keyCount + 2, tail.start)
                    .bind(m_table.keyCount + 3, tail.length).run();
                if (sqlite3_changes(m_db) == 1) {
                    tail.last = point;
                    tail.length += bytes.size();
                    return;
                }
            }
            bytes.clear();
        }
        // The hour's newest blob, unless full; else a new one from this point
        // (after the full one's start, which keys it).
        bindKeys(m_find, keys, 1).bind(m_table.keyCount + 1, hourStart).bind(m_table.keyCount + 2, hourStart + hour);
        qint64 start = point.at;
        HistoryPacking::Point last{start, {}};
        if (m_find.step()) {
            const qint64 newest = m_find.integer(0);
            const QByteArray held = m_find.blob(1);
            const std::vector<HistoryPacking::Point> points = HistoryPacking::unpack(held, newest, m_table.width);
            HistoryPacking::Point newestLast = points.empty() ? HistoryPacking::Point{newest, {}} : points.back();
            QByteArray added;
            HistoryPacking::append(added, newestLast, point, m_table.width);
            if (held.size() + added.size() <= chunkBytes) {
                start = newest;
                last = newestLast;
                bytes = held;
            } else {
                start = std::min(std::max(point.at, newest + 1), hourStart + hour - 1);
                last = {start, {}};
            }
        }
        m_find.reset();
        HistoryPacking::append(bytes, last, point, m_table.width);
        bindKeys(m_write, keys, 1).bind(m_table.keyCount + 1, start).bind(m_table.keyCount + 2, bytes).run();
        tail = {start, point, bytes.size()};
    }

private:
    Statement &bindKeys(Statement &statement, const std::vector<qint64> &keys, int first)
    {
        for (std::size_t i = 0; i < keys.size(); ++i)
            statement.bind(first + int(i), keys[i]);
        return statement;
    }

    sqlite3 *m_db;
    PackedTableIndex m_index;
    const PackedTable &m_table;
    std::map<std::vector<qint64>, SeriesTail> &m_tails;
    Statement m_extend;
    Statement m_find;
    Statement m_write;
};

// Moves the blobs of samples as taken of the hours that end before `cut`
// into blobs of hourly points, one per series and day.
void packHours(sqlite3 *db, const PackedTable &table, qint64 cut)
{
    using namespace HistoryRetention;
    Statement hours(db, QStringLiteral("select %1, start, points from %2 where span = 0 and start / ? * ? + ? <= ?")
                            .arg(QLatin1String(table.keys), QLatin1String(table.packs)).toUtf8().constData());
    hours.bind(1, hour).bind(2, hour).bind(3, hour).bind(4, cut);
    std::vector<qint64> keys(std::size_t(table.keyCount));
    while (hours.step()) {
        for (int i = 0; i < table.keyCount; ++i)
            keys[std::size_t(i)] = hours.integer(i);
        const qint64 start = hours.integer(table.keyCount);
        addToPack(db, table, keys, hour, start / day * day,
                  HistoryPacking::unpack(hours.blob(table.keyCount + 1), start, table.width));
    }
    Statement remove(db, QStringLiteral("delete from %1 where span = 0 and start / ? * ? + ? <= ?")
                             .arg(QLatin1String(table.packs)).toUtf8().constData());
    remove.bind(1, hour).bind(2, hour).bind(3, hour).bind(4, cut).run();
}

// Moves the rows an earlier version wrote older than `cut` into hourly
// blobs, one per series and day.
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
        SeriesAppender tablespaces(m_db, tablespaceSeries, m_tails);
        for (const TablespaceSample &sample : samples.tablespaces) {
            tablespaces.add({db, nameKey(sample.name)},
                            {samples.at, {nameKey(sample.contents), sample.sizeKib, sample.usedKib, sample.maxKib}});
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
        SeriesAppender counts(m_db, countSeries, m_tails);
        for (const auto &[kind, named] : {std::pair{programCount, &samples.programs}, std::pair{userCount, &samples.users}}) {
            for (const NamedCount &count : *named)
                counts.add({db, kind, nameKey(count.name)}, {samples.at, {count.count}});
        }
        transaction.commit();
        m_files.insert(db, files);
    } catch (const HistoryFailure &) {
        m_names.clear();
        m_tails.clear();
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
        packHours(m_db, table, hourlyCut);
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

namespace {

// Calls add(series keys, span, point) for each point of `table` of
// `database` with from <= at < to: from the blobs (`packed`: the file has
// them) and from the rows an earlier version wrote.
template <typename Add>
void readSeries(sqlite3 *db, const PackedTable &table, bool packed, qint64 database, qint64 from, qint64 to, Add add)
{
    const int seriesKeys = table.keyCount - 1;
    std::array<qint64, maxSeriesKeys> keys{};
    if (packed) {
        Statement packs(db, QStringLiteral("select %1, span, start, points from %2 where db = ? and start < ? and start > ?")
                                .arg(QLatin1String(table.series), QLatin1String(table.packs)).toUtf8().constData());
        packs.bind(1, database).bind(2, to).bind(3, from - longestPack);
        while (packs.step()) {
            for (int i = 0; i < seriesKeys; ++i)
                keys[std::size_t(i)] = packs.integer(i);
            const qint64 span = packs.integer(seriesKeys);
            for (const HistoryPacking::Point &point :
                 HistoryPacking::unpack(packs.blob(seriesKeys + 2), packs.integer(seriesKeys + 1), table.width)) {
                if (point.at >= from && point.at < to)
                    add(keys, span, point);
            }
        }
    }
    Statement rows(db, QStringLiteral("select %1, at, span, %2 from %3 where db = ? and at >= ? and at < ?")
                           .arg(QLatin1String(table.series), QLatin1String(table.values), QLatin1String(table.rows))
                           .toUtf8().constData());
    rows.bind(1, database).bind(2, from).bind(3, to);
    while (rows.step()) {
        for (int i = 0; i < seriesKeys; ++i)
            keys[std::size_t(i)] = rows.integer(i);
        HistoryPacking::Point point;
        point.at = rows.integer(seriesKeys);
        for (int i = 0; i < table.width; ++i)
            point.values[std::size_t(i)] = rows.integer(seriesKeys + 2 + i);
        add(keys, rows.integer(seriesKeys + 1), point);
    }
}

QHash<qint64, QString> allNames(sqlite3 *db)
{
    QHash<qint64, QString> names;
    Statement all(db, "select id, text from names");
    while (all.step())
        names.insert(all.integer(0), all.text(1));
    return names;
}

template <typename Point>
void sortByTime(std::vector<Point> &points)
{
    std::stable_sort(points.begin(), points.end(), [](const Point &a, const Point &b) { return a.at < b.at; });
}

} // namespace

HistoryRange HistoryStore::read(qint64 database, qint64 from, qint64 to)
{
    const QHash<qint64, QString> names = allNames(m_db);
    // Per tablespace by name: its points with their contents.
    std::map<QString, std::vector<std::pair<TablespacePoint, qint64>>> byName;
    readSeries(m_db, packedTables[tablespaceSeries], m_packed, database, from, to,
               [&](const auto &keys, qint64 span, const HistoryPacking::Point &point) {
                   const auto &[contents, size, used, max] = point.values;
                   byName[names.value(keys[0])].push_back(
                       {{point.at, span, double(used) / 1024, double(size) / 1024, double(max) / 1024}, contents});
               });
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

HistoryCounts HistoryStore::readCounts(qint64 database, qint64 from, qint64 to)
{
    const QHash<qint64, QString> names = allNames(m_db);
    std::map<QString, std::vector<CountPoint>> byKind[2];
    readSeries(m_db, packedTables[countSeries], m_packed, database, from, to,
               [&](const auto &keys, qint64 span, const HistoryPacking::Point &point) {
                   if (keys[0] == programCount || keys[0] == userCount)
                       byKind[keys[0]][names.value(keys[1])].push_back({point.at, span, point.values[0]});
               });
    HistoryCounts counts;
    for (auto &[kind, series] : {std::pair{programCount, &counts.programs}, std::pair{userCount, &counts.users}}) {
        for (auto &[name, points] : byKind[kind]) {
            sortByTime(points);
            series->push_back({name, std::move(points)});
        }
    }
    return counts;
}
