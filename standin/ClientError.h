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
    // `text` is the whole record, "ORA-NNNNN: message".
    ClientError(int oracleCode, const std::string &text) : std::runtime_error(text), m_oracleCode(oracleCode) {}

    static ClientError invalidHandle(const char *why) { return ClientError(why); }

    // Empty for a refused handle.
    std::optional<int> oracleCode() const noexcept { return m_oracleCode; }

private:
    explicit ClientError(const char *why) : std::runtime_error(why) {}

    std::optional<int> m_oracleCode;
};

} // namespace standin
