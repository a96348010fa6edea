// "key=value" entries separated by ';'; blanks around entries are ignored,
// anything unknown or malformed rejects the whole text.
#include "FaultSet.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <utility>

namespace standin {
namespace {

std::string_view trimmed(std::string_view text)
{
    // Each character is cast to unsigned char before isspace, because a negative char argument is
    // undefined behaviour. An all-blank text trims to empty.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// Shared by every numeric entry. from_chars must consume the whole text, so "12ms" and "+5" are
// rejected while "0" is accepted.
template <class Number>
bool parseNumber(std::string_view text, Number &out)
{
    // from_chars takes a '-' for signed types; no entry has a negative value.
    if (text.empty() || text.front() == '-')
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    // On overflow from_chars reports result_out_of_range, so a value too large for Number fails
    // the entry instead of wrapping.
    return error == std::errc() && end == text.data() + text.size();
}

bool parseCode(std::string_view text, int &code)
{
    // Codes must be positive, so "0" fails here even though parseNumber accepts it.
    return parseNumber(text, code) && code > 0;
}

// "fetch:<object>=<code>@<rows>" or "execute:<object>=<code>".
bool parseStatementFault(std::string_view object, std::string_view value, bool withRows,
                         std::vector<StatementFault> &faults)
{
    StatementFault fault;
    fault.object = object;
    if (object.empty())
        return false;
    if (withRows) {
        // Only the first '@' splits. "fetch:orders=3113@5" gives code 3113 after 5 rows; a missing
        // '@' rejects the entry, and 0 rows is accepted.
        const std::size_t at = value.find('@');
        if (at == std::string_view::npos || !parseNumber(value.substr(at + 1), fault.afterRows))
            return false;
        value = value.substr(0, at);
    }
    if (!parseCode(value, fault.code))
        return false;
    faults.push_back(std::move(fault));
    return true;
}

// "executeDelayMs:<object>=<ms>", "fetchDelayMs:<object>=<ms>" or
// "describeChars:<object>=<characters>".
bool parseStatementAmount(std::string_view object, std::string_view value, std::vector<StatementAmount> &amounts)
{
    StatementAmount entry{std::string(object), 0};
    // Amounts, unlike codes, may be zero. An empty object is rejected because it would match every
    // statement text.
    if (object.empty() || !parseNumber(value, entry.amount))
        return false;
    amounts.push_back(std::move(entry));
    return true;
}

// "<major>.<minor>", both positive.
bool parseRelease(std::string_view value, std::optional<ClientRelease> &release)
{
    // The text splits at the first dot: "19.3" gives 19 and 3, while "19" and "19.3.1" fail. On
    // failure, release keeps its earlier value.
    const std::size_t dot = value.find('.');
    ClientRelease parsed;
    if (dot == std::string_view::npos || !parseCode(value.substr(0, dot), parsed.major)
        || !parseCode(value.substr(dot + 1), parsed.minor))
        return false;
    release = parsed;
    return true;
}

bool parseEntry(std::string_view key, std::string_view value, FaultSet &faults)
{
    // Only the first colon separates kind from object, so the object may itself contain colons. An
    // unknown kind rejects the entry.
    const std::size_t colon = key.find(':');
    if (colon != std::string_view::npos) {
        const std::string_view kind = key.substr(0, colon);
        const std::string_view object = key.substr(colon + 1);
        if (kind == "execute")
            return parseStatementFault(object, value, false, faults.execute);
        if (kind == "define")
            return parseStatementFault(object, value, false, faults.define);
        if (kind == "fetch")
            return parseStatementFault(object, value, true, faults.fetch);
        if (kind == "executeDelayMs")
            return parseStatementAmount(object, value, faults.executeDelays);
        if (kind == "fetchDelayMs")
            return parseStatementAmount(object, value, faults.fetchDelays);
        if (kind == "describeChars")
            return parseStatementAmount(object, value, faults.describeChars);
        return false;
    }
    // A repeated call key overwrites its earlier value. Statement entries append instead, and
    // matching returns the first, so there the earlier entry wins.
    static constexpr std::pair<std::string_view, int FaultSet::*> callFaults[] = {
        {"attach", &FaultSet::attach},         {"logon", &FaultSet::logon},
        {"rollback", &FaultSet::rollback},     {"sessionEnd", &FaultSet::sessionEnd},
        {"detach", &FaultSet::detach},
    };
    for (const auto &[name, member] : callFaults) {
        if (key == name)
            return parseCode(value, faults.*member);
    }
    static constexpr std::pair<std::string_view, int FaultSet::*> callDelays[] = {
        {"attachDelayMs", &FaultSet::attachDelayMs},
        {"sessionEndDelayMs", &FaultSet::sessionEndDelayMs},
    };
    for (const auto &[name, member] : callDelays) {
        if (key == name)
            return parseNumber(value, faults.*member);
    }
    if (key == "clientVersion")
        return parseRelease(value, faults.clientRelease);
    if (key == "sessions") {
        std::size_t count = 0;
        if (!parseNumber(value, count))
            return false;
        faults.sessions = count;
        return true;
    }
    return false;
}

bool containsCaseInsensitive(std::string_view text, std::string_view part)
{
    const auto same = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    // The object may match anywhere in the text, with letters compared after tolower.
    return std::search(text.begin(), text.end(), part.begin(), part.end(), same) != text.end();
}

} // namespace

// This is a substring test, so "execute:orders=942" also fires for a statement naming
// orders_archive.
const StatementFault *FaultSet::matching(const std::vector<StatementFault> &faults, std::string_view text)
{
    for (const StatementFault &fault : faults) {
        if (containsCaseInsensitive(text, fault.object))
            return &fault;
    }
    return nullptr;
}

// With no matching entry the result is 0, the same as an entry whose amount is zero.
int FaultSet::amountFor(const std::vector<StatementAmount> &delays, std::string_view text)
{
    for (const StatementAmount &entry : delays) {
        if (containsCaseInsensitive(text, entry.object))
            return entry.amount;
    }
    return 0;
}

std::optional<FaultSet> parseFaults(std::string_view faultText)
{
    FaultSet faults;
    // All or nothing: one bad entry returns nullopt and discards the entries already parsed.
    if (!forEachFaultEntry(faultText,
                           [&](std::string_view key, std::string_view value) { return parseEntry(key, value, faults); }))
        return std::nullopt;
    return faults;
}

bool forEachFaultEntry(std::string_view faultText,
                       const std::function<bool(std::string_view key, std::string_view value)> &entry)
{
    while (!faultText.empty()) {
        const std::size_t semicolon = faultText.find(';');
        const std::string_view text = trimmed(faultText.substr(0, semicolon));
        faultText = semicolon == std::string_view::npos ? std::string_view() : faultText.substr(semicolon + 1);
        // Empty pieces are skipped, so "logon=1017;;" is valid and an empty text yields true.
        if (text.empty())
            continue;
        // The value splits at its first '=' only, so later '=' signs stay in the value. The walk
        // stops at the first entry the callback refuses.
        const std::size_t equals = text.find('=');
        if (equals == std::string_view::npos || !entry(trimmed(text.substr(0, equals)), trimmed(text.substr(equals + 1))))
            return false;
    }
    return true;
}

bool parseFaultNumber(std::string_view text, int &out)
{
    // Applies the same rules as entry values: no sign, the whole text consumed, and zero allowed.
    return parseNumber(text, out);
}

} // namespace standin
