// What the history keeps of one refresh, and what it gives back for a range.
// Plain values: made on the monitor's worker, handed whole to the history's
// writer thread or read back on a reader thread, never changed after.
// Threads: any.
#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

// Which database a sample belongs to, read once per connect: several
// databases share one history file and never mix.
struct DatabaseIdentity
{
    qint64 dbid = 0;
    QString name;     // V$DATABASE.NAME
    QString instance; // V$INSTANCE.INSTANCE_NAME

    friend bool operator==(const DatabaseIdentity &, const DatabaseIdentity &) = default;
};

// Sizes are KiB: whole numbers that fit SQLite's short integers.
struct TablespaceSample
{
    QString name;
    QString contents; // PERMANENT, TEMPORARY or UNDO
    qint64 sizeKib = 0;
    qint64 usedKib = 0;
    qint64 maxKib = 0; // what its files may grow to: the autoextend maximum, or their size
};

struct DataFileSample
{
    QString file;
    QString tablespace;
    qint64 sizeKib = 0;
    qint64 maxKib = 0;
};

struct NamedCount
{
    QString name;
    qint64 count = 0;
};

// One successful refresh; `at` in seconds since the epoch (UTC).
struct SampleSet
{
    qint64 at = 0;
    std::vector<TablespaceSample> tablespaces;
    std::vector<DataFileSample> dataFiles;
    qint64 sessions = 0;
    qint64 activeSessions = 0;
    std::vector<NamedCount> programs;
    std::vector<NamedCount> users;
};

// A point of a series read back. `span` is how much time it stands for:
// 0 for a sample as taken, 3600 or 86400 once folded into an hour or a day
// (then `at` is the time of the bucket's last sample, whose values it keeps).
struct TablespacePoint
{
    qint64 at = 0;
    qint64 span = 0;
    double usedMb = 0;
    double sizeMb = 0;
    double maxMb = 0;
};

struct TablespaceSeries
{
    QString name;
    QString contents;
    std::vector<TablespacePoint> points; // oldest first
};

struct SessionPoint
{
    qint64 at = 0;
    qint64 span = 0;
    qint64 total = 0;
    qint64 active = 0;
};

struct CountPoint
{
    qint64 at = 0;
    qint64 span = 0; // as TablespacePoint's
    qint64 count = 0;
};

// The sessions of one program or one user over time.
struct CountSeries
{
    QString name;
    std::vector<CountPoint> points; // oldest first
};

// A database the file holds samples of.
struct StoredDatabase
{
    qint64 key = 0; // the file's own number for it
    DatabaseIdentity identity;
    qint64 lastSample = 0;
};

// Where a run of samples began (a connect) or ended (a failed refresh, a
// disconnect). A run that ended at a sample's second ends after it; one that
// began at a sample's second begins before it.
struct RunBreak
{
    qint64 at = 0;
    bool ends = false;
};

// Everything the file holds of one database between two times.
struct HistoryRange
{
    std::vector<TablespaceSeries> tablespaces; // by name
    std::vector<SessionPoint> sessions;
    std::vector<RunBreak> breaks; // oldest first
};

// The counts the file holds of one database between two times, by name.
struct HistoryCounts
{
    std::vector<CountSeries> programs;
    std::vector<CountSeries> users;
};
