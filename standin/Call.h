// One call into the client: it holds the library lock, validates handles, and
// turns the outcome into the status code, the error handle's record, the
// counters and the trace line. A call lets the lock go only while it waits
// (for the server, or for its turn on a busy connection), so that other
// threads, and above all a break, get through meanwhile.
#pragma once

#include "ClientError.h"
#include "ErrorCatalog.h"
#include "LibraryState.h"

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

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
    // environment; anything else raises an invalid handle. When another call
    // is busy on the handle's connection, a threaded environment waits for it
    // to end, any other raises ORA-03127 (misuse).
    Handle &handleOfType(const void *address, oci::ub4 type);

    template <class T>
    T &handle(const void *address)
    {
        return static_cast<T &>(handleOfType(address, T::Type));
    }

    // For calls that never wait for the server (attributes, a break): they
    // take handles of a busy connection without waiting or colliding.
    void reachBusyConnections() { m_reachesBusy = true; }

    // Stands for `ms` of work by the server on `connection`, the lock let go.
    // Returns 0 when it is done, or the ORA error that cut it short: 1013 for
    // a break on the connection, 3156 when it outlasts `timeoutMs` (0: none).
    [[nodiscard]] int serverWork(Connection &connection, int ms, oci::ub4 timeoutMs = 0);

    // Adds " <detail>" to the trace line.
    void note(std::string_view detail);

    // Leaves `code` on the error handle for a SUCCESS_WITH_INFO or NO_DATA answer.
    void inform(int code);

    // Counts a rule the caller broke in a call that still does its work.
    void countMisuse(std::string_view what);

    // The status for a failure: OCI_INVALID_HANDLE for a refused handle, else
    // OCI_ERROR with the record on the error handle; counts misuse.
    oci::sword fail(const ClientError &failure);

    oci::sword finish(oci::sword status);

private:
    // Runs `wait`, which lets the lock go, with the handles taken so far pinned.
    template <class Wait>
    void withHandlesPinned(Wait wait);

    std::unique_lock<std::mutex> m_lock;
    LibraryState &m_state;
    const char *m_name;
    ErrorHandle *m_error = nullptr;
    std::vector<Handle *> m_taken;
    bool m_reachesBusy = false;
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
        return call.finish(call.fail(ClientError(4030, oraText(4030), false)));
    }
}

} // namespace standin
