// The control functions of StandinControl.h over the library's state.
#include "LibraryState.h"
#include "StandinControl.h"

using namespace standin;

namespace {

// Returned by value, which guaranteed copy elision permits for a lock_guard; the lock is held
// until the caller's copy is destroyed.
std::lock_guard<std::mutex> locked()
{
    return std::lock_guard<std::mutex>(library().mutex);
}

} // namespace

void standinReset(void)
{
    const auto lock = locked();
    library().reset();
}

int standinConfigure(const char *faultText)
{
    // The text is parsed before the lock is taken; on a parse failure the current faults stay
    // unchanged and -1 is returned.
    auto parsed = parseFaults(faultText ? faultText : "");
    if (!parsed)
        return -1;
    const auto lock = locked();
    library().faults = std::move(*parsed);
    return 0;
}

void standinCounters(struct StandinCounters *out)
{
    const auto lock = locked();
    *out = library().snapshot();
}

const char *standinLastStatement(void)
{
    const auto lock = locked();
    // The pointer stays valid only until lastStatement is next changed.
    return library().lastStatement.c_str();
}

void standinTrace(int on)
{
    const auto lock = locked();
    library().tracing = on != 0;
}

const char *standinTraceText(void)
{
    const auto lock = locked();
    return library().trace.c_str();
}
