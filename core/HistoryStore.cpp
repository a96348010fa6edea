// Names (tablespaces, files, programs, users, contents) are stored once and
// referred to by number, and sizes as whole KiB, so that a year of hourly
// samples of 50 tablespaces stays a few MB. Every table is keyed by
// (database, what, time) without a rowid: a range read is one index walk.
#include "HistoryStore.h"

#include <QDir>
#include <QFileInfo>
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
)sql";

// The tables folded by age: what keys a row besides the time, and its values.
struct FoldedTable
{
    const char *name;
    const char *keys;
    const char *values;
};
constexpr FoldedTable foldedTables[] = {
    {"tablespaces", "db, name", "contents, size, used, max"},
    {"datafiles", "db, file", "tablespace, size, max"},
    {"sessions", "db", "total, active"},
    {"counts", "db, kind, name", "count"},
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
    qint64 integer(int column) const { return sqlite3_column_int64(m_statement, column); }
    double real(int column) const { return sqlite3_column_double(m_statement, column); }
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
            execute(m_db, "pragma journal_mode = wal; pragma synchronous = normal");
            Statement integrity(m_db, "pragma quick_check");
            if (integrity.step() && integrity.text(0) != QLatin1String("ok"))
                throw HistoryFailure(integrity.text(0).toStdString(), HistoryFailure::Kind::Damaged);
            execute(m_db, schema);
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
    Statement breaks(m_db, "delete from breaks where at < ?");
    breaks.bind(1, hourlyCut).run();
    transaction.commit();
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
    HistoryRange range;
    Statement tablespaces(m_db, "select n.text, c.text, t.at, t.span, t.used, t.size, t.max from tablespaces t"
                                " join names n on n.id = t.name left join names c on c.id = t.contents"
                                " where t.db = ? and t.at >= ? and t.at < ? order by n.text, t.at");
    tablespaces.bind(1, database).bind(2, from).bind(3, to);
    while (tablespaces.step()) {
        const QString name = tablespaces.text(0);
        if (range.tablespaces.empty() || range.tablespaces.back().name != name)
            range.tablespaces.push_back({name, {}, {}});
        TablespaceSeries &series = range.tablespaces.back();
        series.contents = tablespaces.text(1);
        series.points.push_back({tablespaces.integer(2), tablespaces.integer(3), tablespaces.real(4) / 1024,
                                 tablespaces.real(5) / 1024, tablespaces.real(6) / 1024});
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
