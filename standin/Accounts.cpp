// The server checks the password before the account status, so a locked
// account with a wrong password still reads as a wrong password.
#include "Accounts.h"

#include <algorithm>
#include <cctype>

namespace standin {
namespace {

struct Account {
    std::string_view user; // upper case
    std::string_view password;
    bool privileged;
    int statusCode; // ORA code of the account's status, 0 when open
};

constexpr Account accounts[] = {
    {"SYSTEM", "manager", true, 0},
    {"SCOTT", "tiger", false, 0},
    {"LOCKED", "locked", true, 28000},
    {"EXPIRING", "expiring", true, 28002},
};

bool sameUser(std::string_view typed, std::string_view stored)
{
    return std::equal(typed.begin(), typed.end(), stored.begin(), stored.end(), [](char a, char b) {
        return std::toupper(static_cast<unsigned char>(a)) == b;
    });
}

} // namespace

LogonVerdict checkLogon(std::string_view user, std::string_view password)
{
    if (user.empty())
        return {1017, false};
    if (password.empty())
        return {1005, false};
    for (const Account &account : accounts) {
        if (sameUser(user, account.user) && password == account.password)
            return {account.statusCode, account.privileged};
    }
    return {1017, false};
}

std::optional<std::string_view> accountPassword(std::string_view user)
{
    for (const Account &account : accounts) {
        if (sameUser(user, account.user))
            return account.password;
    }
    return std::nullopt;
}

} // namespace standin
