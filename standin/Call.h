// One call into the client: it holds the library lock, validates handles, and
// turns the outcome into the status code, the error handle's record, the
// counters and the trace line.
#pragma once

#include "ErrorCatalog.h"
#include "ClientError.h"
#include "LibraryState.h"

#include <string>
#include <string_view>

namespace standin {

class Call
{
public:
    explicit Call(const char *name);

    LibraryState &state() { return m_state; }

    // The caller's error handle: validated, its previous record cleared. Every
    // handle taken afterwards must belong to the same environment.
    ErrorHandle &useErrorHandle(void *address);

    // The live handle of `type` at `address`, in the error handle's
    // environment; anything else raises an invalid handle.
    Handle &handleOfType(const void *address, oci::ub4 type);

    template <class T>
    T &handle(const void *address)
    {
        return static_cast<T &>(handleOfType(address, T::Type));
    }

    // Adds " <detail>" to the trace line.
    void note(std::string_view detail);

    // Leaves `code` on the error handle for a SUCCESS_WITH_INFO or NO_DATA answer.
    void inform(int code);

    // The status for a failure: OCI_INVALID_HANDLE for a refused handle, else OCI_ERROR
    // with the record on the error handle; counts misuse.
    oci::sword fail(const ClientError &failure);

    oci::sword finish(oci::sword status);

private:
    std::lock_guard<std::mutex> m_lock;
    LibraryState &m_state;
    const char *m_name;
    ErrorHandle *m_error = nullptr;
    std::string m_notes;
};

// Runs `body(Call &) -> sword` as entry point `name`, counting it in `counter`
// when given. No exception leaves.
template <class Body>
oci::sword runCall(const char *name, long StandinCounters::*counter, Body &&body)
{
    Call call(name);
    if (counter)
        ++(call.state().counters.*counter);
    try {
        return call.finish(body(call));
    } catch (const ClientError &failure) {
        return call.finish(call.fail(failure));
    } catch (const std::exception &) {
        return call.finish(call.fail(ClientError(4030, oraText(4030))));
    }
}

} // namespace standin
