// Shared by the db tests that run against the stand-in client library (they
// link it, so the layer's dlopen finds this same copy): the failure a call
// throws and the logon settings.
#pragma once

#include "Failure.h"
#include "StandinCheck.h"
#include "TZConnection.h"

#include <QTest>
#include <optional>

// The Failure `call` throws, or nothing when it returns.
template <typename Call>
std::optional<Failure> failureOf(Call &&call)
{
    try {
        call();
    } catch (const Failure &failure) {
        return failure;
    }
    return std::nullopt;
}

inline void setLogon(TZConnection &connection, const QString &user, const QString &password,
                     const QString &database = QString())
{
    connection.setUser(user);
    connection.setPassword(password);
    connection.setDatabase(database);
}
