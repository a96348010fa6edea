// The server's own keys are read here; the statement keys are handed, as one
// text, to the client stand-in's parser so both read them alike.
#include "NetFaults.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>

namespace standin {
namespace {

// Only "1" sets the flag and succeeds; any other value, "0" included, clears it and fails the
// entry.
bool parseFlag(std::string_view text, bool &out)
{
    out = text == "1";
    return out;
}

// The statement faults the client library's faults share with a server; the
// others (attach, define, clientVersion, ...) are the client's own.
bool isStatementKey(std::string_view key)
{
    // The kind is the part of the key before the first ':', e.g. "fetch:EMP" gives "fetch"; a key
    // without a ':' is taken whole.
    const std::string_view kind = key.substr(0, key.find(':'));
    return kind == "execute" || kind == "fetch" || kind == "executeDelayMs" || kind == "fetchDelayMs"
        || kind == "sessions";
}

// "<object>=<amount>", the amount above zero.
bool parseStatementAmount(std::string_view object, std::string_view value, std::vector<StatementAmount> &entries)
{
    StatementAmount entry{std::string(object), 0};
    // The object name must be nonempty and the amount must parse and be nonzero, e.g. key
    // "drop:EMP" with value "3" gives {EMP, 3}.
    if (entry.object.empty() || !parseFaultNumber(value, entry.amount) || entry.amount == 0)
        return false;
    entries.push_back(std::move(entry));
    return true;
}

// "<object>=<code>@<rows>", both numbers above zero.
bool parseBreakAfterRows(std::string_view object, std::string_view value, std::vector<StatementFault> &entries)
{
    const std::size_t at = value.find('@');
    StatementFault entry{std::string(object), 0, 0};
    int rows = 0;
    // Splits the value at '@', e.g. "20@5" gives code 20 after 5 rows; a missing '@', an
    // unparsable side or a zero on either side fails the entry.
    if (entry.object.empty() || at == std::string_view::npos || !parseFaultNumber(value.substr(0, at), entry.code)
        || !parseFaultNumber(value.substr(at + 1), rows) || entry.code == 0 || rows == 0)
        return false;
    entry.afterRows = std::size_t(rows);
    entries.push_back(std::move(entry));
    return true;
}

bool parsePiggybacks(std::string_view text, unsigned &out)
{
    // "1" turns on every piggyback; anything else is a comma-separated list of names, e.g.
    // "pid,sync" gives processId | sessionSync.
    if (text == "1") {
        out = NetFaults::allPiggybacks;
        return true;
    }
    static constexpr std::pair<std::string_view, NetFaults::Piggyback> names[] = {
        {"cache", NetFaults::cacheInvalidation}, {"pid", NetFaults::processId},
        {"trace", NetFaults::traceEvent},        {"sync", NetFaults::sessionSync},
        {"ltxid", NetFaults::transactionId},     {"extsync", NetFaults::extendedSync},
    };
    out = 0;
    while (!text.empty()) {
        const std::string_view name = text.substr(0, text.find(','));
        // The min drops the last name, which has no comma after it, without running past the end.
        // An empty name, such as the one a leading comma gives, matches nothing and fails the
        // list.
        text.remove_prefix(std::min(text.size(), name.size() + 1));
        const auto *found = std::find_if(std::begin(names), std::end(names),
                                         [name](const auto &entry) { return entry.first == name; });
        if (found == std::end(names))
            return false;
        out |= found->second;
    }
    // A list that sets no bit fails.
    return out != 0;
}

// A character set by the name Oracle gives it, among `known`.
bool parseCharset(std::string_view name, std::initializer_list<std::pair<std::string_view, std::uint16_t>> known,
                  std::uint16_t &out)
{
    // Names must match exactly, case included.
    for (const auto &[knownName, id] : known) {
        if (name == knownName) {
            out = id;
            return true;
        }
    }
    return false;
}

template <class Number>
bool parseBetween(std::string_view text, int lowest, int highest, Number &out)
{
    int value = 0;
    // Both bounds are inclusive.
    if (!parseFaultNumber(text, value) || value < lowest || value > highest)
        return false;
    out = Number(value);
    return true;
}

bool parseServerEntry(std::string_view key, std::string_view value, NetFaults &faults)
{
    if (key == "refuse")
        return parseFaultNumber(value, faults.refuseCode) && faults.refuseCode > 0;
    if (key == "redirect") {
        // "overflow" also turns redirect on, "1" turns on a plain redirect, and any other value
        // fails.
        faults.redirectOverflow = value == "overflow";
        faults.redirect = faults.redirectOverflow || value == "1";
        return faults.redirect;
    }
    if (key == "acceptDelayMs")
        return parseFaultNumber(value, faults.acceptDelayMs);
    if (key == "resend")
        return parseFlag(value, faults.resendFirstConnect);
    if (key == "encryption") {
        faults.demandEncryption = value == "required";
        return faults.demandEncryption;
    }
    if (key == "services") {
        faults.wantServices = value == "wanted";
        // "off" is accepted and leaves wantServices false.
        return faults.wantServices || value == "off";
    }
    if (key == "verifier") {
        faults.verifier11g = value == "11g";
        return faults.verifier11g || value == "12c";
    }
    if (key == "acceptVersion")
        return (value == "314" || value == "315" || value == "318" || value == "319")
            && parseBetween(value, 314, 319, faults.acceptVersion);
    if (key == "sdu")
        return parseBetween(value, 512, 2097152, faults.sdu);
    if (key == "fieldVersion")
        return parseBetween(value, 6, 24, faults.fieldVersion);
    if (key == "charset")
        return parseCharset(value, {{"AL32UTF8", 873}, {"WE8MSWIN1252", 178}}, faults.databaseCharset);
    if (key == "ncharset")
        return parseCharset(value, {{"AL16UTF16", 2000}, {"UTF8", 871}}, faults.nationalCharset);
    if (key == "bitVectors") {
        // "header" turns on bitVectors as well.
        faults.vectorsInHeaders = value == "header";
        faults.bitVectors = faults.vectorsInHeaders || value == "1";
        return faults.bitVectors;
    }
    if (key == "longValues") {
        // "chunked" is the only value accepted.
        faults.chunkedText = value == "chunked";
        return faults.chunkedText;
    }
    if (key == "piggybacks")
        return parsePiggybacks(value, faults.piggybacks);
    if (key == "status")
        return parseFlag(value, faults.statusMessages);
    if (key == "control")
        return parseFlag(value, faults.control);
    if (key == "breakResets")
        return parseBetween(value, 1, 10, faults.breakResets);
    // Each prefix is cut off by its length ("serverBreak:" 12, "drop:" 5, "describeType:" 13), and
    // what remains is the object name.
    if (key.starts_with("serverBreak:"))
        return parseBreakAfterRows(key.substr(12), value, faults.serverBreaks);
    if (key.starts_with("drop:"))
        return parseStatementAmount(key.substr(5), value, faults.dropAfterRows);
    if (key.starts_with("describeType:"))
        return parseStatementAmount(key.substr(13), value, faults.describeTypes);
    // An unknown server key fails the whole text.
    return false;
}

} // namespace

std::optional<NetFaults> parseNetFaults(std::string_view text)
{
    NetFaults faults;
    std::string statementText;
    const bool parsed = forEachFaultEntry(text, [&](std::string_view key, std::string_view value) {
        if (!isStatementKey(key))
            return parseServerEntry(key, value, faults);
        // Statement keys are put back together as "key=value;" text, in the order they came, for
        // the shared parser.
        statementText.append(key).append("=").append(value).append(";");
        return true;
    });
    // The statement text is parsed even when a server entry has failed; the whole result is empty
    // unless both parts succeed.
    std::optional<FaultSet> statements = parseFaults(statementText);
    if (!parsed || !statements)
        return std::nullopt;
    faults.statements = std::move(*statements);
    return faults;
}

} // namespace standin
