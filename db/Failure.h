// The program's one exception type: a message for the user, the client's
// error number where it reported one (ORA-NNNNN), and whether the failure
// means that the session is gone.
// Threads: any; a copy crosses from the worker to the window as a value.
#pragma once

#include <stdexcept>
#include <string>

class Failure : public std::runtime_error
{
public:
    explicit Failure(const std::string &message, int oracleCode = 0, bool sessionLost = false)
        : std::runtime_error(message), m_message(message), m_oracleCode(oracleCode), m_sessionLost(sessionLost) {}

    // The whole message in UTF-8; unlike what(), it keeps any NUL it holds.
    const std::string &message() const noexcept { return m_message; }

    // 0 when the failure did not come from the Oracle client, or came from
    // its own layer (DPI-NNNN) without an ORA number.
    int oracleCode() const noexcept { return m_oracleCode; }

    // True when the server or the link to it is gone (ORA-03113, ORA-03114,
    // DPI-1080...): the session can only be released, no statement will run
    // on it any more.
    bool sessionLost() const noexcept { return m_sessionLost; }

private:
    std::string m_message;
    int m_oracleCode;
    bool m_sessionLost;
};
