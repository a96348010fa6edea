// The program's one exception type: a message for the user and, where the
// Oracle client reported it, the client's error number (ORA-NNNNN).
#pragma once

#include <stdexcept>
#include <string>

class Failure : public std::runtime_error
{
public:
    explicit Failure(const std::string &message, int oracleCode = 0)
        : std::runtime_error(message), m_oracleCode(oracleCode) {}

    // 0 when the failure did not come from the Oracle client.
    int oracleCode() const noexcept { return m_oracleCode; }

private:
    int m_oracleCode;
};
