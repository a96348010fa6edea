/*
 * Queues jobs on the worker thread against its WorkerState; stopping or destruction first queues a
 * session close, which runs after the pending jobs.
 */
#include "SessionWorker.h"

SessionWorker::~SessionWorker()
{
    postClose();
}

void SessionWorker::post(Job job)
{
    m_worker.post([state = m_state, job = std::move(job)] { job(*state); });
}

bool SessionWorker::stop(std::chrono::milliseconds timeout)
{
    postClose();
    return m_worker.stop(timeout);
}

void SessionWorker::postClose()
{
    post([](WorkerState &state) {
        closeSession(state.session);
        state.openedBy = 0;
    });
}
