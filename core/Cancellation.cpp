// The break is sent under the lock attach() takes, so it never reaches a
// session the worker has already detached to close.
#include "Cancellation.h"

void Cancellation::attach(std::shared_ptr<ServerSession> session)
{
    const std::lock_guard lock(m_mutex);
    m_session = std::move(session);
}

void Cancellation::request()
{
    m_requested = true;
    m_interrupt->raise();
    const std::lock_guard lock(m_mutex);
    if (m_session)
        m_session->breakExecution();
}
