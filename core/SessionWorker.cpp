#include "SessionWorker.h"

void SessionWorker::post(Job job)
{
    m_worker.post([state = m_state, job = std::move(job)] { job(*state); });
}

bool SessionWorker::stop(std::chrono::milliseconds timeout)
{
    return m_worker.stop(timeout);
}
