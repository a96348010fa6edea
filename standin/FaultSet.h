// The faults a test or the demo asks the stand-in to inject, parsed from the
// text format documented in StandinControl.h.
#pragma once

#include <cstddef>
#include <functional>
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

// A number that applies to statements whose text names `object`: how slow
// the server is on them (milliseconds), or how wide it says their text
// columns are (characters).
struct StatementAmount {
    std::string object;
    int amount = 0;
};

// What OCIClientVersion reports.
struct ClientRelease {
    int major = 0;
    int minor = 0;
};

struct FaultSet {
    int attach = 0; // ORA code, 0 when the call succeeds
    int attachDelayMs = 0;
    int logon = 0;
    int rollback = 0;
    int sessionEnd = 0;
    int sessionEndDelayMs = 0;
    int detach = 0;
    std::vector<StatementFault> execute;
    std::vector<StatementFault> define;
    std::vector<StatementFault> fetch;
    std::vector<StatementAmount> executeDelays;
    std::vector<StatementAmount> fetchDelays;
    std::vector<StatementAmount> describeChars;
    std::optional<std::size_t> sessions;
    std::optional<ClientRelease> clientRelease;

    // The first fault of `faults` whose object the statement names.
    static const StatementFault *matching(const std::vector<StatementFault> &faults, std::string_view text);
    // The amount of the first entry whose object the statement names, else 0.
    static int amountFor(const std::vector<StatementAmount> &delays, std::string_view text);
};

// Empty when `faultText` does not parse.
std::optional<FaultSet> parseFaults(std::string_view faultText);

// The text format's frame, for other fault sets written the same way: hands
// each entry's trimmed key and value to `entry`; false as soon as an entry
// has no '=' or `entry` rejects it.
bool forEachFaultEntry(std::string_view faultText,
                       const std::function<bool(std::string_view key, std::string_view value)> &entry);

// A value that is a whole non-negative decimal number.
bool parseFaultNumber(std::string_view text, int &out);

} // namespace standin
