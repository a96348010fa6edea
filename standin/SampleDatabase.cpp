// Sizes are whole 8 KiB blocks, as on a real instance; USERS spans three files,
// one of them the largest a small-file tablespace allows, and EXAMPLE's only
// file has no free extent left.
#include "SampleDatabase.h"

#include <array>

namespace standin {
namespace {

constexpr std::int64_t MiB = 1024 * 1024;
const std::string home = "/u01/app/oracle/oradata/TORVELAN/";
const std::string dbHost = "dbhost.torvelan.local";

Session backgroundProcess(const char *name)
{
    return {"oracle", std::nullopt, dbHost, "oracle@" + dbHost + " (" + name + ")"};
}

} // namespace

const std::vector<Tablespace> &sampleTablespaces()
{
    static const std::vector<Tablespace> rows = {
        {"SYSTEM", "ONLINE"}, {"SYSAUX", "ONLINE"}, {"UNDOTBS1", "ONLINE"},
        {"USERS", "ONLINE"},  {"EXAMPLE", "READ ONLY"},
    };
    return rows;
}

const std::vector<DataFile> &sampleDataFiles()
{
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

const std::vector<FreeExtent> &sampleFreeExtents()
{
    static const std::vector<FreeExtent> rows = {
        {1, 672 * 8192}, {1, 65536},   {1, 131072},
        {2, 3920 * 8192}, {2, MiB},    {2, 524288},
        {3, 56 * MiB},   {3, 2 * MiB}, {3, 983040},
        {4, MiB},        {4, 248 * 8192},
        {6, 100 * MiB},  {6, 8 * MiB}, {6, 65536},
        {7, 28672 * MiB}, {7, 1024 * MiB}, {7, 8192},
    };
    return rows;
}

const std::vector<Session> &sampleSessions()
{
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
    for (std::size_t i = 0; i < count; ++i) {
        // Co-prime strides spread users, machines and programs independently.
        Session s;
        if (i % 997 != 0)
            s.osuser = "user" + std::to_string((i * 7919) % 5000);
        s.username = "APP" + std::to_string(i % 40);
        s.machine = "PC-" + std::to_string((i * 104729) % 3000);
        if (i % 13 != 0)
            s.program = programs[(i * 31) % programs.size()];
        sessions.push_back(std::move(s));
    }
    return sessions;
}

} // namespace standin
