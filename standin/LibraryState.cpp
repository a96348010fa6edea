// A namespace-scope instance so that the fault variable is read at load time
// and the leak report runs at unload.
#include "LibraryState.h"

#include <cstdio>
#include <cstdlib>

namespace standin {
namespace {

// Built during the library's static initialisation and destroyed when it unloads, which is when
// the constructor and destructor below run.
LibraryState instance;

} // namespace

LibraryState::LibraryState()
{
    // Fault text that does not parse leaves the defaults in place, with no message.
    if (const char *faultText = std::getenv("STANDIN_OCI_FAULTS")) {
        if (auto parsed = parseFaults(faultText))
            faults = std::move(*parsed);
    }
}

LibraryState::~LibraryState()
{
    // Defines are not counted, so a statement freed with its defines reports nothing; the report
    // needs both something live and the variable set.
    const long live = handles.countedHandles();
    const long keys = handles.threadKeys();
    if ((live > 0 || keys > 0) && std::getenv("STANDIN_OCI_LEAKS_REPORT")) {
        std::fprintf(stderr,
                     "standin: %ld client handles still live at unload (%ld statements, %ld sessions, %ld thread keys)\n",
                     live, handles.preparedStatements(), liveSessions, keys);
    }
}

// `connection` must be non-null, since its session count is raised at once; sessions are counted
// per connection and library-wide.
void LibraryState::sessionBegun(Login &login, std::shared_ptr<Connection> connection, bool privileged)
{
    login.begun = true;
    login.privileged = privileged;
    login.connection = std::move(connection);
    ++login.connection->sessions;
    ++liveSessions;
}

void LibraryState::sessionEnded(Login &login)
{
    // Nothing checks that the login was begun, so each begin must be matched by exactly one end or
    // both counts drift.
    login.begun = false;
    --login.connection->sessions;
    --liveSessions;
}

void LibraryState::removeStatement(StmtHandle &stmt)
{
    // Every descriptor from OCIParamGet still live when its statement goes counts as a leak
    // warning before it is freed with the statement.
    for (ParamHandle *param : stmt.params) {
        ++counters.leakWarnings;
        handles.remove(*param);
    }
    for (DefineHandle *define : stmt.defines) {
        // Positions that were never defined stay null in `defines`.
        if (define)
            handles.remove(*define);
    }
    handles.remove(stmt);
}

void LibraryState::removeEnvironment(EnvHandle &env)
{
    // The environment's descriptor arrays go first, then every handle allocated from it, and the
    // environment itself last.
    std::erase_if(descriptorArrays, [&env](const auto &entry) { return entry.second.env == &env; });
    for (Handle *child : handles.childrenOf(env))
        handles.remove(*child);
    handles.remove(env);
}

StandinCounters LibraryState::snapshot() const
{
    StandinCounters out = counters;
    out.liveHandles = handles.countedHandles();
    out.liveStatements = handles.preparedStatements();
    out.liveSessions = liveSessions;
    out.liveThreadKeys = handles.threadKeys();
    return out;
}

// Handles and `liveSessions` are left alone: only counters, faults, the last statement and the
// trace start over.
void LibraryState::reset()
{
    counters = {};
    faults = {};
    lastStatement.clear();
    trace.clear();
}

LibraryState &library()
{
    return instance;
}

} // namespace standin
