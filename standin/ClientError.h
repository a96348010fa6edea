// What stops an entry point early: an ORA error that the call leaves on its
// error handle, or a handle the client refuses outright (OCI_INVALID_HANDLE,
// which leaves no record and so has no ORA number).
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace standin {

class ClientError : public std::runtime_error
{
public:
    // `text` is the whole record, "ORA-NNNNN: message"; `misuse` tells
    // whether only a faulty caller gets it here.
    ClientError(int oracleCode, const std::string &text, bool misuse)
        : std::runtime_error(text), m_oracleCode(oracleCode), m_misuse(misuse) {}

    static ClientError invalidHandle(const char *why) { return ClientError(why); }

    // Empty for a refused handle.
    std::optional<int> oracleCode() const noexcept { return m_oracleCode; }
    // A refused handle always is.
    bool isMisuse() const noexcept { return m_misuse; }

private:
    explicit ClientError(const char *why) : std::runtime_error(why), m_misuse(true) {}

    std::optional<int> m_oracleCode;
    bool m_misuse;
};

} // namespace standin
