// The base tables behind the dictionary views of the sample instance
// TORVELAN: tablespaces, data files, free extents and sessions.
#pragma once

#include "ResultTable.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace standin {

struct Tablespace {
    std::string name;
    std::string status;   // ONLINE, READ ONLY
    std::string contents; // PERMANENT, UNDO (TEMPORARY ones have temp files only)
};

struct DataFile {
    int fileId;
    std::string name;
    std::string tablespace;
    std::int64_t bytes;
    std::string status; // as v$datafile reports it: SYSTEM or ONLINE
};

// DBA_DATA_FILES.MAXBYTES and AUTOEXTENSIBLE of a data file.
struct FileLimit {
    std::int64_t maxBytes;
    bool autoextensible;
};

// A file of a temporary tablespace (DBA_TEMP_FILES) and what of it is in use.
struct TempFile {
    std::string name;
    std::string tablespace;
    std::int64_t bytes;
    std::int64_t maxBytes;
    bool autoextensible;
    std::int64_t usedBytes;
};

// v$database and v$instance.
struct InstanceIdentity {
    std::int64_t dbid;
    std::string name;
    std::string instance;
};

struct FreeExtent {
    int fileId;
    std::int64_t bytes;
};

// A row of v$session; background processes have no user name.
struct Session {
    std::optional<std::string> osuser;
    std::optional<std::string> username;
    std::optional<std::string> machine;
    std::optional<std::string> program;
};

// What v$session says a session is doing, one per Session in the same order.
struct SessionActivity {
    int sid = 0;
    int serial = 0;
    bool background = false; // TYPE: BACKGROUND, else USER
    std::string status;      // ACTIVE, INACTIVE
    DateTime logonTime;
    long secondsInCall = 0;  // LAST_CALL_ET
    std::optional<std::string> sqlId;
    std::string waitClass;
    std::string event;
    long secondsInWait = 0;
    std::optional<int> blockingSession; // a SID
};

// A statement in the shared pool: its SQL id and its text.
struct PooledStatement {
    std::string sqlId;
    std::string text;
};

// The instance's clock, in seconds since the epoch, when its used space
// moves (STANDIN_MOVING_SIZES set in the environment, as scripts/run --demo
// does); 0 when the sample stands still, as tests compare it cell for cell.
std::int64_t sampleClock();

const std::vector<Tablespace> &sampleTablespaces();
const std::vector<DataFile> &sampleDataFiles();
// At sampleClock(): while it runs, SYSAUX and USERS grow a little every
// second (3 and 3.3 MB a day, as the demo's history has them grow) and
// wobble by a fraction of a MB around it, as a busy instance does; the undo
// and the temporary tablespace use a few MB more or less.
std::vector<FreeExtent> sampleFreeExtents();
FileLimit sampleFileLimit(int fileId);
std::vector<TempFile> sampleTempFiles();
const InstanceIdentity &sampleIdentity();
const std::vector<Session> &sampleSessions();

// `count` made-up sessions of varied users, machines and programs, some
// without a program and a few without an OS user, the same for the same count.
std::vector<Session> generatedSessions(std::size_t count);

// The activity of sampleSessions(): the background processes idle, a few
// sessions without a statement, and one blocking chain: SID 142 blocks 151
// and 63, and 63 blocks 96.
const std::vector<SessionActivity> &sampleActivity();
// The activity of generatedSessions(count): one in five active with a
// statement of the pool, and every 500th session blocked by the one before it.
std::vector<SessionActivity> generatedActivity(std::size_t count);
// The statements the sample sessions run, texts longer than one 64-byte piece among them.
const std::vector<PooledStatement> &sharedPool();

} // namespace standin
