// Connection and session rules that more than one call needs.
#include "Handles.h"

#include "ErrorCatalog.h"

#include <algorithm>

namespace standin {

void Connection::requireAlive() const
{
    // A connection never attached and one that was lost both give ORA-03114.
    if (!attached || dead)
        raise(3114);
}

void Connection::failWith(int code)
{
    // Only these two codes mark the connection lost; any other code leaves it usable for later
    // calls.
    if (code == 3113 || code == 3114)
        dead = true;
    raise(code);
}

Login &begunLogin(const SvcCtxHandle &svc)
{
    if (!svc.login || !svc.login->begun)
        raise(1012);
    return *svc.login;
}

Connection *ParamHandle::link() const
{
    return stmt->link();
}

SessionHandle::~SessionHandle()
{
    forgetPassword();
}

void SessionHandle::forgetPassword()
{
    // The characters are overwritten first because clearing alone can leave them in the string's
    // buffer.
    std::fill(password.begin(), password.end(), '\0');
    password.clear();
}

} // namespace standin
