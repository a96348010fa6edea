// The server's own keys are read here; the statement keys are handed, as one
// text, to the client stand-in's parser so both read them alike.
#include "NetFaults.h"

#include <string>

namespace standin {
namespace {

bool parseFlag(std::string_view text, bool &out)
{
    out = text == "1";
    return out;
}

// The statement faults the client library's faults share with a server; the
// others (attach, define, clientVersion, ...) are the client's own.
bool isStatementKey(std::string_view key)
{
    const std::string_view kind = key.substr(0, key.find(':'));
    return kind == "execute" || kind == "fetch" || kind == "executeDelayMs" || kind == "fetchDelayMs"
        || kind == "sessions";
}

// "<object>=<amount>", the amount above zero.
bool parseStatementAmount(std::string_view object, std::string_view value, std::vector<StatementAmount> &entries)
{
    StatementAmount entry{std::string(object), 0};
    if (entry.object.empty() || !parseFaultNumber(value, entry.amount) || entry.amount == 0)
        return false;
    entries.push_back(std::move(entry));
    return true;
}

bool parseServerEntry(std::string_view key, std::string_view value, NetFaults &faults)
{
    if (key == "refuse")
        return parseFaultNumber(value, faults.refuseCode) && faults.refuseCode > 0;
    if (key == "redirect") {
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
        return faults.wantServices || value == "off";
    }
    if (key == "verifier") {
        faults.verifier11g = value == "11g";
        return faults.verifier11g || value == "12c";
    }
    if (key.starts_with("drop:"))
        return parseStatementAmount(key.substr(5), value, faults.dropAfterRows);
    if (key.starts_with("describeType:"))
        return parseStatementAmount(key.substr(13), value, faults.describeTypes);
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
        statementText.append(key).append("=").append(value).append(";");
        return true;
    });
    std::optional<FaultSet> statements = parseFaults(statementText);
    if (!parsed || !statements)
        return std::nullopt;
    faults.statements = std::move(*statements);
    return faults;
}

} // namespace standin
