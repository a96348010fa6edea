// Everything the stand-in remembers between calls, behind one lock: the
// handles, the injected faults, the counters, the trace and the last statement.
#pragma once

#include "FaultSet.h"
#include "HandleRegistry.h"
#include "KnownStatements.h"
#include "StandinControl.h"

#include <mutex>
#include <string>

namespace standin {

struct LibraryState {
    // Takes the initial faults from STANDIN_OCI_FAULTS.
    LibraryState();
    // Reports live handles on stderr when STANDIN_OCI_LEAKS_REPORT is set.
    ~LibraryState();

    std::mutex mutex;
    HandleRegistry handles;
    AnswerCache answers;
    FaultSet faults;
    StandinCounters counters{}; // call counts; the live figures are worked out by snapshot()
    long liveSessions = 0;
    std::string lastStatement;
    bool tracing = false;
    std::string trace;

    void sessionBegun(Login &login, std::shared_ptr<Connection> connection, bool privileged);
    void sessionEnded(Login &login);

    StandinCounters snapshot() const;
    // Clears what standinReset() clears; live handles and sessions stay.
    void reset();
};

// The one instance, built when the library loads.
LibraryState &library();

} // namespace standin
