// The monitor's worker thread and the session that lives on it. The session
// is reachable only as the argument of a posted job, so every client call on
// it, logoff included, runs on the worker. Threads: window thread.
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

    SessionWorker() = default;
    // Closes the session on the worker, which then stops as its destructor
    // says (unless stop() ran before).
    ~SessionWorker();
    SessionWorker(const SessionWorker &) = delete;
    SessionWorker &operator=(const SessionWorker &) = delete;

    // Runs `job` on the worker after the jobs posted before it.
    void post(Job job);
    // Closes the session on the worker after the jobs posted before. A
    // failure there is dropped: the session goes either way.
    void postClose();

    // postClose(), then stops as RoundTripWorker::stop does. The worker
    // state goes with whichever side lets go of it last; its session is
    // closed by then, so that makes no client call either.
    bool stop(std::chrono::milliseconds timeout);

private:
    std::shared_ptr<WorkerState> m_state = std::make_shared<WorkerState>();
    RoundTripWorker m_worker;
};
