// The history file: an SQLite database of the samples of every refresh, per
// database identity. It folds old samples (every sample for 8 days, one an
// hour for 400 days, one a day beyond) and reads a range back for the
// Tendencias window. Data file rows are written only when a file's size or
// maximum changed. Failures throw HistoryFailure, which says whether the file
// is damaged, locked by another program or could not be written.
// Threads: one object is used by one thread at a time (the history writer's,
// or a reader's); several objects, in several processes too, may open one
// file at once (WAL).
#pragma once

#include "Failure.h"
#include "HistoryPacking.h"
#include "HistorySamples.h"

#include <QHash>
#include <QString>
#include <chrono>
#include <map>
#include <utility>
#include <vector>

struct sqlite3;

// A Failure of the history file. Derived so the writer can tell a damaged
// file (moved aside) from a busy one (tried again next time).
class HistoryFailure : public Failure
{
public:
    enum class Kind { Damaged, Locked, NotWritten };
    HistoryFailure(const std::string &message, Kind kind) : Failure(message), m_kind(kind) {}
    Kind kind() const noexcept { return m_kind; }

private:
    Kind m_kind;
};

namespace HistoryRetention {
constexpr qint64 hour = 3600;
constexpr qint64 day = 86400;
constexpr qint64 everySampleFor = 8 * day;
constexpr qint64 hourlyFor = 400 * day;
} // namespace HistoryRetention

// The newest blob of one series' samples as a store last wrote it: its
// start (the key), last point and length, so the next refresh appends to it
// unread.
struct SeriesTail
{
    qint64 start = -1;
    HistoryPacking::Point last;
    qint64 length = 0;
};

class HistoryStore
{
public:
    enum class Access { ReadWrite, ReadOnly };

    // Opens `path`, creating it and its folder when writing. A locked file
    // waits up to `busyWait` for the other program at each step.
    explicit HistoryStore(const QString &path, Access access = Access::ReadWrite,
                          std::chrono::milliseconds busyWait = std::chrono::seconds(2));
    ~HistoryStore();
    HistoryStore(const HistoryStore &) = delete;
    HistoryStore &operator=(const HistoryStore &) = delete;

    // Writes the samples of one refresh in one transaction. A series' sample
    // whose time is not after its last one is kept beside it, not instead.
    void record(const DatabaseIdentity &identity, const SampleSet &samples);
    // Notes that a run of samples began (a connect) or ended (a failed
    // refresh, a disconnect): the charts draw no line across it.
    void recordBreak(const DatabaseIdentity &identity, RunBreak runBreak);
    // Folds what is older than the retention allows, relative to `now`:
    // the samples of tablespaces and counts (and the rows an earlier version
    // wrote of them) into blobs of hourly points, then of daily ones;
    // sessions and data files in place. Gives the freed pages
    // back to the disk where the file allows it.
    void fold(qint64 now);

    std::vector<StoredDatabase> databases();
    // The samples of `database` with from <= at < to.
    HistoryRange read(qint64 database, qint64 from, qint64 to);
    // The session counts per program and per user of `database` with
    // from <= at < to.
    HistoryCounts readCounts(qint64 database, qint64 from, qint64 to);

private:
    qint64 databaseKey(const DatabaseIdentity &identity);
    qint64 nameKey(const QString &name);

    sqlite3 *m_db = nullptr;
    QHash<QString, qint64> m_names;
    // Per database key and file, the size and maximum last written.
    QHash<qint64, QHash<QString, std::pair<qint64, qint64>>> m_files;
    // Per packed table and series (the table's number, the database's and
    // the series' keys), the blob of its newest samples. Cleared when a
    // record fails: the rollback undid what it says.
    std::map<std::vector<qint64>, SeriesTail> m_tails;
    // Whether the file has the folded samples' tables: a reader may open one
    // that an earlier version wrote.
    bool m_packed = true;
    // The days before this were folded from hours into days by this object:
    // the daily cut moves once a day, the hourly folds come every hour.
    qint64 m_daysFoldedBefore = 0;
};
