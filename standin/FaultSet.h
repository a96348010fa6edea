// The faults a test or the demo asks the stand-in to inject, parsed from the
// text format documented in StandinControl.h.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

// A failure of statements whose text names `object` (case-insensitively).
struct StatementFault {
    std::string object;
    int code = 0;
    std::size_t afterRows = 0; // fetch faults: rows delivered before the failure
};

// Slow work of the server on statements whose text names `object`.
struct StatementDelay {
    std::string object;
    int ms = 0;
};

struct FaultSet {
    int attach = 0; // ORA code, 0 when the call succeeds
    int attachDelayMs = 0;
    int logon = 0;
    int rollback = 0;
    int sessionEnd = 0;
    int detach = 0;
    std::vector<StatementFault> execute;
    std::vector<StatementFault> fetch;
    std::vector<StatementDelay> executeDelays;
    std::vector<StatementDelay> fetchDelays;
    std::optional<std::size_t> sessions;

    // The first fault of `faults` whose object the statement names.
    static const StatementFault *matching(const std::vector<StatementFault> &faults, std::string_view text);
    // The delay of the first entry whose object the statement names, else 0.
    static int delayFor(const std::vector<StatementDelay> &delays, std::string_view text);
};

// Empty when `faultText` does not parse.
std::optional<FaultSet> parseFaults(std::string_view faultText);

} // namespace standin
