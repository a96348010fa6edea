// The database accounts of the sample instance and how a logon with a user
// name and password is answered.
#pragma once

#include <optional>
#include <string_view>

namespace standin {

struct LogonVerdict {
    int code = 0;            // 0, or the ORA error; 28002 still opens the session
    bool privileged = false; // may read DBA_ and V$ views
};

// User names match case-insensitively (the server upper-cases unquoted
// names), passwords exactly.
LogonVerdict checkLogon(std::string_view user, std::string_view password);

// The password of the account named `user`, for a server that derives its
// logon verifier from it; empty for an unknown user.
std::optional<std::string_view> accountPassword(std::string_view user);

} // namespace standin
