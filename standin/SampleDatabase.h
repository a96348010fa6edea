// The base tables behind the dictionary views of the sample instance
// TORVELAN: tablespaces, data files, free extents and sessions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace standin {

struct Tablespace {
    std::string name;
    std::string status; // ONLINE, READ ONLY
};

struct DataFile {
    int fileId;
    std::string name;
    std::string tablespace;
    std::int64_t bytes;
    std::string status; // as v$datafile reports it: SYSTEM or ONLINE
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

const std::vector<Tablespace> &sampleTablespaces();
const std::vector<DataFile> &sampleDataFiles();
const std::vector<FreeExtent> &sampleFreeExtents();
const std::vector<Session> &sampleSessions();

// `count` made-up sessions of varied users, machines and programs, some
// without a program and a few without an OS user, the same for the same count.
std::vector<Session> generatedSessions(std::size_t count);

} // namespace standin
