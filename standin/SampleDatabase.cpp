// Sizes are whole 8 KiB blocks, as on a real instance; USERS spans three files,
// one of them the largest a small-file tablespace allows, and EXAMPLE's only
// file has no free extent left.
#include "SampleDatabase.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <ctime>

namespace standin {
namespace {

constexpr std::int64_t MiB = 1024 * 1024;
const std::string home = "/u01/app/oracle/oradata/TORVELAN/";
const std::string dbHost = "dbhost.torvelan.local";

// A background process row has the database host's OS user and machine and no user name. Its
// program is the host with the process name in parentheses.
Session backgroundProcess(const char *name)
{
    return {"oracle", std::nullopt, dbHost, "oracle@" + dbHost + " (" + name + ")"};
}

// How the use of a tablespace moves while the clock runs: MB a day of
// growth, and the wobble's MB, around the growth or (`onlyMore`) above the
// sample's use. What a permanent one uses more comes off the first free
// extent of its file `fileId` (0: the temporary one, which has none).
struct Movement {
    const char *tablespace;
    // The data file whose first listed free extent absorbs the change. 0 matches no extent, so for
    // the temporary tablespace only its temp file's used bytes move.
    int fileId;
    double growthPerDay;
    double wobble;
    bool onlyMore;
    int salt;
};
// SYSAUX and USERS grow and wobble both ways. The undo and the temporary tablespace have no growth
// and only wobble upward, so their use never falls below the sample's.
constexpr Movement movements[] = {
    {"SYSAUX", 2, 3.0, 0.4, false, 1},
    {"USERS", 7, 3.3, 0.5, false, 2},
    {"UNDOTBS1", 3, 0, 3.0, true, 3},
    {"TEMP", 0, 0, 2.0, true, 4},
};

// Repeatable, in [-1, 1], different every second.
double wobble(std::int64_t at, int salt)
{
    // The same `at` and salt always give the same x, so a given second reads alike on every call.
    const std::uint64_t x = std::uint64_t(at) * 2654435761u + std::uint64_t(salt) * 40503u;
    // Dropping the low seven bits and taking modulo 2001 gives 0 to 2000. That range maps to -1.0
    // through 1.0 in steps of 0.001, so 1500 gives 0.5.
    return double((x >> 7) % 2001) / 1000.0 - 1.0;
}

// The bytes `movement` adds to the sample's use at `at`, in whole blocks;
// the growth counts from the clock's first reading, so the first answers
// are the sample's sizes give or take the wobble.
std::int64_t movedBytes(const Movement &movement, std::int64_t at)
{
    // This function-local static is set by the first call only, whichever movement that call is
    // for. Every movement's growth counts from that one reading.
    static const std::int64_t firstReading = at;
    const double shake = wobble(at, movement.salt);
    // An onlyMore movement takes the wobble's magnitude, so with zero growth it never goes below
    // the sample's use.
    const double mb = movement.growthPerDay * double(at - firstReading) / 86400
        + movement.wobble * (movement.onlyMore ? std::abs(shake) : shake);
    // Rounded to whole blocks: 3.2 MB is 409.6 blocks, which rounds to 410, giving 3358720 bytes.
    return std::llround(mb * double(MiB) / 8192) * 8192;
}

const Movement &movementOf(const std::string &tablespace)
{
    return *std::find_if(std::begin(movements), std::end(movements),
                         [&](const Movement &m) { return tablespace == m.tablespace; });
}

} // namespace

std::int64_t sampleClock()
{
    // The environment is read once, on the first call. Setting or unsetting the variable later
    // changes nothing.
    static const bool moving = std::getenv("STANDIN_MOVING_SIZES") != nullptr;
    // 0 doubles as "standing still", which the callers test in their if to skip all movement.
    return moving ? std::int64_t(std::time(nullptr)) : 0;
}

const std::vector<Tablespace> &sampleTablespaces()
{
    // EXAMPLE is the only tablespace that is not ONLINE. No temporary tablespace is listed here;
    // TEMP appears only through sampleTempFiles().
    static const std::vector<Tablespace> rows = {
        {"SYSTEM", "ONLINE", "PERMANENT"}, {"SYSAUX", "ONLINE", "PERMANENT"}, {"UNDOTBS1", "ONLINE", "UNDO"},
        {"USERS", "ONLINE", "PERMANENT"},  {"EXAMPLE", "READ ONLY", "PERMANENT"},
    };
    return rows;
}

const std::vector<DataFile> &sampleDataFiles()
{
    // File ids do not follow tablespace order: USERS owns 4, 6 and 7. The sizes of files 5 and 7
    // are given in 8192-byte blocks, 12960 and 4194303 of them.
    static const std::vector<DataFile> rows = {
        {1, home + "system01.dbf", "SYSTEM", 700 * MiB, "SYSTEM"},
        {2, home + "sysaux01.dbf", "SYSAUX", 550 * MiB, "ONLINE"},
        {3, home + "undotbs01.dbf", "UNDOTBS1", 65 * MiB, "ONLINE"},
        {4, home + "users01.dbf", "USERS", 5 * MiB, "ONLINE"},
        {5, home + "example01.dbf", "EXAMPLE", 12960 * 8192, "ONLINE"},
        {6, home + "users02.dbf", "USERS", 250 * MiB, "ONLINE"},
        {7, home + "users03.dbf", "USERS", 4194303LL * 8192, "ONLINE"},
    };
    return rows;
}

std::vector<FreeExtent> sampleFreeExtents()
{
    // For files 2, 3 and 7, the first extent listed is the one movement adjusts. File 5 has no
    // entry, so EXAMPLE has no free space.
    static const std::vector<FreeExtent> sample = {
        {1, 672 * 8192}, {1, 65536},   {1, 131072},
        {2, 3920 * 8192}, {2, MiB},    {2, 524288},
        {3, 56 * MiB},   {3, 2 * MiB}, {3, 983040},
        {4, MiB},        {4, 248 * 8192},
        {6, 100 * MiB},  {6, 8 * MiB}, {6, 65536},
        {7, 28672 * MiB}, {7, 1024 * MiB}, {7, 8192},
    };
    // Each call starts from a fresh copy of the sample, so movement never accumulates. Every
    // answer is the sample minus the movement at that instant.
    std::vector<FreeExtent> rows = sample;
    if (const std::int64_t at = sampleClock()) {
        for (const Movement &movement : movements) {
            // Only the first extent listed for the movement's file changes. TEMP's fileId 0 finds
            // none, so it is skipped.
            const auto extent = std::find_if(rows.begin(), rows.end(),
                                             [&](const FreeExtent &e) { return e.fileId == movement.fileId; });
            // Use beyond the extent's size clamps the free space at 0. A negative wobble adds free
            // space.
            if (extent != rows.end())
                extent->bytes = std::max<std::int64_t>(0, extent->bytes - movedBytes(movement, at));
        }
    }
    return rows;
}

// SYSTEM's and the undo's files grow to the small-file maximum, SYSAUX's
// only to 768 MiB (the demo's tablespace filling up); USERS's first two to
// 2 GiB, its third is at that maximum already; EXAMPLE does not grow.
FileLimit sampleFileLimit(int fileId)
{
    // 4194302 blocks of 8192 bytes.
    constexpr std::int64_t smallFileMaximum = 4194302LL * 8192;
    switch (fileId) {
    case 1: case 3: return {smallFileMaximum, true};
    case 2: return {768 * MiB, true};
    case 4: case 6: return {2048 * MiB, true};
    // Files 5 and 7, and any id not listed, get a maximum of 0 and no autoextend.
    default: return {0, false};
    }
}

std::vector<TempFile> sampleTempFiles()
{
    static const std::vector<TempFile> sample = {
        {home + "temp01.dbf", "TEMP", 128 * MiB, 4194302LL * 8192, true, 6 * MiB},
    };
    // Copied per call like the free extents. Used bytes grow with movement but are capped at the
    // file's size.
    std::vector<TempFile> rows = sample;
    if (const std::int64_t at = sampleClock()) {
        // TEMP's movement is onlyMore with no growth, so movedBytes is never negative here. Used
        // bytes therefore never drop below the sample's 6 MiB.
        for (TempFile &file : rows)
            file.usedBytes = std::min(file.bytes, file.usedBytes + movedBytes(movementOf(file.tablespace), at));
    }
    return rows;
}

const InstanceIdentity &sampleIdentity()
{
    static const InstanceIdentity identity{2841976153, "TORVELAN", "torvelan"};
    return identity;
}

const std::vector<Session> &sampleSessions()
{
    // Built once by an immediately invoked lambda. Its order is the one sampleActivity() follows
    // entry for entry: ten background processes, then ten other sessions.
    static const std::vector<Session> rows = [] {
        std::vector<Session> sessions;
        for (const char *process : {"PMON", "VKTM", "DBRM", "DBW0", "LGWR", "CKPT", "SMON", "RECO", "MMON", "MMNL"})
            sessions.push_back(backgroundProcess(process));
        const std::string appServer = "app01.torvelan.local";
        sessions.insert(sessions.end(), {
            {"oracle", "SYS", dbHost, "rman@" + dbHost + " (TNS V1-V3)"},
            {"oracle", "SYSTEM", dbHost, "sqlplus@" + dbHost + " (TNS V1-V3)"},
            {"jgarcia", "SYSTEM", "CORP\\PC-0087", "sqlplus.exe"},
            {"mlopez", "SYSTEM", "CORP\\PC-0142", "toad.exe"},
            {"mlopez", "HR", "CORP\\PC-0142", "toad.exe"},
            {"appsrv", "VENTAS", appServer, "JDBC Thin Client"},
            {"appsrv", "VENTAS", appServer, "JDBC Thin Client"},
            {"appsrv", "VENTAS", appServer, "JDBC Thin Client"},
            {std::nullopt, "VENTAS", "app02.torvelan.local", "JDBC Thin Client"},
            {"batch", "VENTAS", "etl01.torvelan.local", std::nullopt},
        });
        return sessions;
    }();
    return rows;
}

std::vector<Session> generatedSessions(std::size_t count)
{
    static const std::array<const char *, 8> programs = {
        "JDBC Thin Client", "toad.exe", "sqlplus.exe", "SQL Developer",
        "w3wp.exe", "python3.11@etl01.torvelan.local (TNS V1-V3)", "httpd@web01 (TNS V1-V3)", "ventas.exe",
    };
    std::vector<Session> sessions;
    sessions.reserve(count);
    // For i = 1 this gives osuser user2919, username APP1, machine PC-2729 and program index 7.
    for (std::size_t i = 0; i < count; ++i) {
        // Co-prime strides spread users, machines and programs independently.
        Session s;
        // Sessions with i = 0, 997, 1994 and so on get no OS user.
        if (i % 997 != 0)
            s.osuser = "user" + std::to_string((i * 7919) % 5000);
        s.username = "APP" + std::to_string(i % 40);
        s.machine = "PC-" + std::to_string((i * 104729) % 3000);
        // Every thirteenth session, starting with i = 0, has no program.
        if (i % 13 != 0)
            s.program = programs[(i * 31) % programs.size()];
        sessions.push_back(std::move(s));
    }
    return sessions;
}

} // namespace standin

namespace standin {
namespace {

constexpr DateTime instanceStart{2026, 12, 14, 6, 0, 5, 0};

// An inactive session with no statement, waiting for as long as its call has lasted.
SessionActivity idle(int sid, int serial, DateTime logon, long seconds)
{
    return {sid, serial, false, "INACTIVE", logon, seconds, std::nullopt, "Idle", "SQL*Net message from client",
            seconds, std::nullopt};
}

// An active session running `sqlId`. `blocker` is the SID holding it up, when there is one.
SessionActivity running(int sid, int serial, DateTime logon, long seconds, const char *sqlId, const char *waitClass,
                        const char *event, long waiting, std::optional<int> blocker = std::nullopt)
{
    return {sid, serial, false, "ACTIVE", logon, seconds, sqlId, waitClass, event, waiting, blocker};
}

} // namespace

const std::vector<SessionActivity> &sampleActivity()
{
    static const std::vector<SessionActivity> rows = [] {
        std::vector<SessionActivity> activity;
        int sid = 1;
        // SIDs 1 to 10 with serials 1, 5, 9 and so on. Each line matches one background process of
        // sampleSessions().
        for (int process = 0; process < 10; ++process, ++sid) {
            activity.push_back({sid, 1 + process * 4, true, "ACTIVE", instanceStart, 110000 + process, std::nullopt,
                                "Idle", "rdbms ipc message", 3, std::nullopt});
        }
        // These follow the remaining ten entries of sampleSessions() in order. Their SQL ids all
        // appear in sharedPool(), and SID 142, which blocks 151 and 63, is not itself blocked.
        activity.insert(activity.end(), {
            running(21, 3907, {2026, 12, 15, 7, 30, 0, 0}, 5400, "a8m4v2kq9x7wd", "System I/O",
                    "RMAN backup & recovery I/O", 0),
            idle(35, 12011, {2026, 12, 15, 8, 2, 11, 0}, 610),
            running(48, 877, {2026, 12, 15, 9, 14, 52, 0}, 12, "f3k9q2m7x1c5v", "User I/O",
                    "db file scattered read", 0),
            idle(57, 5120, {2026, 12, 15, 9, 40, 3, 0}, 95),
            running(63, 2291, {2026, 12, 15, 10, 1, 44, 0}, 240, "g7s2c4d8h1k6m", "Application",
                    "enq: TX - row lock contention", 238, 142),
            running(142, 40433, {2026, 12, 15, 6, 45, 0, 0}, 305, "7h35uxf5uhmm1", "User I/O",
                    "db file sequential read", 0),
            running(151, 18806, {2026, 12, 15, 6, 45, 1, 0}, 290, "b6usrg82hwsa3", "Application",
                    "enq: TX - row lock contention", 290, 142),
            idle(163, 7, {2026, 12, 15, 6, 45, 2, 0}, 1800),
            running(170, 22, {2026, 12, 15, 10, 5, 9, 0}, 0, "0xqrmm4ug5w8c", "Network",
                    "SQL*Net message to client", 0),
            running(96, 61002, {2026, 12, 15, 2, 0, 0, 0}, 180, "c2ws1m0z9p4rn", "Application",
                    "enq: TX - row lock contention", 178, 63),
        });
        return activity;
    }();
    return rows;
}

std::vector<SessionActivity> generatedActivity(std::size_t count)
{
    const std::vector<PooledStatement> &pool = sharedPool();
    std::vector<SessionActivity> activity;
    activity.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const int sid = int(i) + 1;
        // Hour, minute and second cycle with i, so logons spread over the day. For example, i = 25
        // logs on at 1:25:55.
        const DateTime logon{2026, 12, 15, int(i % 24), int(i % 60), int((i * 7) % 60), 0};
        // Every fifth session (i = 0, 5, 10 and so on) runs a statement picked by cycling through
        // sharedPool(). The rest are idle.
        SessionActivity session = i % 5 == 0
            ? running(sid, int((i * 7) % 65535) + 1, logon, long(i % 3600), pool[i % pool.size()].sqlId.c_str(),
                      "User I/O", "db file sequential read", long(i % 10))
            : idle(sid, int((i * 7) % 65535) + 1, logon, long(i % 3600));
        // Sessions i = 1, 501, 1001 and so on are marked blocked by the previous SID. That SID
        // belongs to i - 1, a multiple of 5 and so an active session. The blocked ones keep the
        // idle session's missing sqlId and its wait time.
        if (i % 500 == 1) {
            session.status = "ACTIVE";
            session.waitClass = "Application";
            session.event = "enq: TX - row lock contention";
            session.blockingSession = sid - 1;
        }
        activity.push_back(std::move(session));
    }
    return activity;
}

const std::vector<PooledStatement> &sharedPool()
{
    // The SQL ids here are the ones sampleActivity() names. The multi-line texts put \n between
    // lines.
    static const std::vector<PooledStatement> statements = {
        {"a8m4v2kq9x7wd", "BEGIN sys.dbms_backup_restore.backupPieceCreate(:fname, :handle, :pieceno); END;"},
        {"f3k9q2m7x1c5v", "select owner, object_name, object_type from dba_objects where owner = 'VENTAS'"},
        {"g7s2c4d8h1k6m", "UPDATE ventas.pedidos SET prioridad = 1\nWHERE cliente_id = :b1"},
        {"7h35uxf5uhmm1",
         "UPDATE ventas.pedidos SET estado = 'FACTURADO', fecha_factura = SYSDATE\n"
         "WHERE estado = 'ENVIADO' AND fecha_envio < TRUNC(SYSDATE) - 30"},
        {"b6usrg82hwsa3", "UPDATE ventas.pedidos SET estado = 'ANULADO' WHERE id = :b1"},
        {"0xqrmm4ug5w8c", "select id, cliente_id, total from ventas.pedidos where fecha > sysdate - 1"},
        {"c2ws1m0z9p4rn", "DELETE FROM ventas.pedidos_tmp WHERE lote = :b1"},
    };
    return statements;
}

} // namespace standin
