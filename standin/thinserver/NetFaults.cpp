// The server's own keys are read here; the statement keys are handed, as one
// text, to the client stand-in's parser so both read them alike.
#include "NetFaults.h"

#include <cctype>
#include <charconv>
#include <string>

namespace standin {
namespace {

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

bool parseCount(std::string_view text, int &out)
{
    if (text.empty() || text.front() == '-')
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

bool parseFlag(std::string_view text, bool &out)
{
    if (text != "1")
        return false;
    out = true;
    return true;
}

// The statement faults the client library's faults share with a server; the
// others (attach, define, clientVersion, ...) are the client's own.
bool isStatementKey(std::string_view key)
{
    const std::string_view kind = key.substr(0, key.find(':'));
    return kind == "execute" || kind == "fetch" || kind == "executeDelayMs" || kind == "fetchDelayMs"
        || kind == "sessions";
}

bool parseServerEntry(std::string_view key, std::string_view value, NetFaults &faults)
{
    if (key == "refuse")
        return parseCount(value, faults.refuseCode) && faults.refuseCode > 0;
    if (key == "redirect")
        return parseFlag(value, faults.redirect);
    if (key == "acceptDelayMs")
        return parseCount(value, faults.acceptDelayMs);
    if (key == "resend")
        return parseFlag(value, faults.resendFirstConnect);
    if (key == "encryption") {
        faults.demandEncryption = value == "required";
        return faults.demandEncryption;
    }
    if (key == "verifier") {
        faults.verifier11g = value == "11g";
        return faults.verifier11g || value == "12c";
    }
    if (key.starts_with("drop:")) {
        StatementAmount entry{std::string(key.substr(5)), 0};
        if (entry.object.empty() || !parseCount(value, entry.amount) || entry.amount == 0)
            return false;
        faults.dropAfterRows.push_back(std::move(entry));
        return true;
    }
    return false;
}

} // namespace

std::optional<NetFaults> parseNetFaults(std::string_view text)
{
    NetFaults faults;
    std::string statementText;
    while (!text.empty()) {
        const std::size_t semicolon = text.find(';');
        const std::string_view entry = trimmed(text.substr(0, semicolon));
        text = semicolon == std::string_view::npos ? std::string_view() : text.substr(semicolon + 1);
        if (entry.empty())
            continue;
        const std::size_t equals = entry.find('=');
        if (equals == std::string_view::npos)
            return std::nullopt;
        const std::string_view key = trimmed(entry.substr(0, equals));
        if (isStatementKey(key)) {
            statementText.append(entry).push_back(';');
        } else if (!parseServerEntry(key, trimmed(entry.substr(equals + 1)), faults)) {
            return std::nullopt;
        }
    }
    std::optional<FaultSet> statements = parseFaults(statementText);
    if (!statements)
        return std::nullopt;
    faults.statements = std::move(*statements);
    return faults;
}

} // namespace standin
