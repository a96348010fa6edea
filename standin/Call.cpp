// Error records follow the client: a call that takes an error handle clears
// it first, so a record always belongs to the last call.
#include "Call.h"

#include "ErrorCatalog.h"

#include <algorithm>

namespace standin {

// The library lock is taken for the whole life of the call and let go only inside the waits below.
Call::Call(const char *name) : m_lock(library().mutex), m_state(library()), m_name(name) {}

ErrorHandle &Call::useErrorHandle(void *address)
{
    m_error = &handle<ErrorHandle>(address);
    // Clearing the record first means any record found afterwards belongs to this call.
    m_error->pending.reset();
    return *m_error;
}

Handle &Call::handleOfType(const void *address, oci::ub4 type)
{
    // The loop looks the handle up again after every wait, because the handle may have been freed
    // or retyped meanwhile.
    for (;;) {
        Handle *found = m_state.handles.find(address);
        if (!found)
            raiseInvalidHandle(address ? "not a live handle" : "null handle");
        if (found->type != type)
            raiseInvalidHandle("handle of another type");
        // The environment check applies only once an error handle has been taken.
        if (m_error && found->env != m_error->env)
            raiseInvalidHandle("handle of another environment");
        const Connection *connection = found->link();
        // A handle with no connection, or one on an idle connection, is taken at once and
        // remembered for pinning.
        if (m_reachesBusy || !connection || !connection->busy) {
            m_taken.push_back(found);
            return *found;
        }
        if (!found->env->threaded())
            raise(3127);
        // The handle may be gone once the busy call ends, so look it up again.
        withHandlesPinned([this] { m_state.wakeup.wait(m_lock); });
    }
}

template <class Wait>
void Call::withHandlesPinned(Wait wait)
{
    for (Handle *taken : m_taken)
        ++taken->pins;
    wait();
    for (Handle *taken : m_taken)
        --taken->pins;
}

int Call::serverWork(Connection &connection, int ms, oci::ub4 timeoutMs)
{
    if (ms <= 0)
        return 0;
    // Example: ms 2000 with timeoutMs 500 waits 500 ms and returns 3156; timeoutMs 0 or 3000 waits
    // the full 2000 ms.
    const bool timesOut = timeoutMs > 0 && timeoutMs < static_cast<oci::ub4>(ms);
    connection.busy = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timesOut ? timeoutMs : ms);
    bool broken = false;
    withHandlesPinned([&] {
        // wait_until returns the predicate's value, so `broken` is true only when a break was
        // requested before the deadline.
        broken = m_state.wakeup.wait_until(m_lock, deadline, [&connection] { return connection.breakRequested; });
    });
    connection.busy = false;
    connection.breakRequested = false;
    // Clearing busy and notifying wakes calls waiting in handleOfType for this connection.
    m_state.wakeup.notify_all();
    if (broken)
        return 1013;
    return timesOut ? 3156 : 0;
}

void Call::note(std::string_view detail)
{
    if (m_state.tracing) {
        m_notes += ' ';
        m_notes += detail;
    }
}

void Call::inform(int code)
{
    m_error->pending = PendingError{code, oraText(code)};
}

void Call::countMisuse(std::string_view what)
{
    ++m_state.counters.misuse;
    note(std::string("misuse: ") + std::string(what));
}

oci::sword Call::fail(const ClientError &failure)
{
    if (failure.isMisuse())
        ++m_state.counters.misuse;
    const std::optional<int> oracleCode = failure.oracleCode();
    // A refused handle has no ORA number, so it gets OCI_INVALID_HANDLE and only a trace note,
    // never an error record.
    if (!oracleCode) {
        note(failure.what());
        return oci::INVALID_HANDLE;
    }
    if (m_error)
        m_error->pending = PendingError{*oracleCode, failure.what()};
    return oci::ERROR;
}

oci::sword Call::finish(oci::sword status)
{
    // A trace line reads as the call name, its notes and the status, e.g. "OCIServerDetach -> 0".
    if (m_state.tracing)
        m_state.trace += std::string(m_name) + m_notes + " -> " + std::to_string(status) + '\n';
    return status;
}

} // namespace standin
