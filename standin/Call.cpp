// Error records follow the client: a call that takes an error handle clears
// it first, so a record always belongs to the last call.
#include "Call.h"

#include "ErrorCatalog.h"

namespace standin {

Call::Call(const char *name) : m_lock(library().mutex), m_state(library()), m_name(name) {}

ErrorHandle &Call::useErrorHandle(void *address)
{
    m_error = &handle<ErrorHandle>(address);
    m_error->pending.reset();
    return *m_error;
}

Handle &Call::handleOfType(const void *address, oci::ub4 type)
{
    Handle *found = m_state.handles.find(address);
    if (!found)
        raiseInvalidHandle(address ? "not a live handle" : "null handle");
    if (found->type != type)
        raiseInvalidHandle("handle of another type");
    if (m_error && found->env != m_error->env)
        raiseInvalidHandle("handle of another environment");
    return *found;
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

oci::sword Call::fail(const ClientError &failure)
{
    const std::optional<int> oracleCode = failure.oracleCode();
    if (!oracleCode) {
        ++m_state.counters.misuse;
        return oci::INVALID_HANDLE;
    }
    const int code = *oracleCode;
    if (isMisuse(code))
        ++m_state.counters.misuse;
    if (m_error)
        m_error->pending = PendingError{code, failure.what()};
    return oci::ERROR;
}

oci::sword Call::finish(oci::sword status)
{
    if (m_state.tracing)
        m_state.trace += std::string(m_name) + m_notes + " -> " + std::to_string(status) + '\n';
    return status;
}

} // namespace standin
