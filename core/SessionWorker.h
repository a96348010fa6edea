// The monitor's worker thread and the session that lives on it. The session
// is reachable only as the argument of a posted job, so every client call on
// it, logoff included, runs on the worker. Window thread.
#pragma once

#include "RoundTripWorker.h"
#include "RoundTrips.h"

#include <chrono>
#include <functional>
#include <memory>

class SessionWorker
{
public:
    using Job = std::function<void(WorkerState &)>;

    // Runs `job` on the worker after the jobs posted before it.
    void post(Job job);
    // As RoundTripWorker::stop. Post a job that closes the session first: the
    // worker state is released by whichever side lets go of it last, and a
    // closed session makes no client call then.
    bool stop(std::chrono::milliseconds timeout);

private:
    std::shared_ptr<WorkerState> m_state = std::make_shared<WorkerState>();
    RoundTripWorker m_worker;
};
