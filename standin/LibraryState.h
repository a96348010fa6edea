// Everything the stand-in remembers between calls, behind one lock: the
// handles, the injected faults, the counters, the trace and the last statement.
#pragma once

#include "FaultSet.h"
#include "HandleRegistry.h"
#include "KnownStatements.h"
#include "StandinControl.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace standin {

// Descriptors allocated together by OCIArrayDescriptorAlloc and freed together.
struct DescriptorArray {
    EnvHandle *env;
    oci::ub4 type;
    std::vector<void *> elements; // the descriptors, in the caller's order
};

struct LibraryState {
    // Takes the initial faults from STANDIN_OCI_FAULTS.
    LibraryState();
    // Reports live handles on stderr when STANDIN_OCI_LEAKS_REPORT is set.
    ~LibraryState();

    std::mutex mutex;
    std::condition_variable wakeup; // a busy connection came free, or a break arrived
    HandleRegistry handles;
    AnswerCache answers;
    FaultSet faults;
    StandinCounters counters{}; // call counts; the live figures are worked out by snapshot()
    long liveSessions = 0;
    std::unordered_map<const void *, DescriptorArray> descriptorArrays; // by the first descriptor
    std::string lastStatement;
    bool tracing = false;
    std::string trace;
    bool threadsInitialised = false; // OCIThreadProcessInit called

    void sessionBegun(Login &login, std::shared_ptr<Connection> connection, bool privileged);
    void sessionEnded(Login &login);

    // Drops a statement with its defines and parameters (parameters still
    // live count as leak warnings).
    void removeStatement(StmtHandle &stmt);
    // Drops an environment and everything still allocated from it.
    void removeEnvironment(EnvHandle &env);

    StandinCounters snapshot() const;
    // Clears what standinReset() clears; live handles and sessions stay.
    void reset();
};

// The one instance, built when the library loads.
LibraryState &library();

} // namespace standin
