// What a logon needs, taken from the window's connection for one attempt on
// the worker. Threads: any; a plain value, copied across.
#pragma once

#include <QString>

// How the session reaches the server: through the installed Oracle client
// library (the default), or by speaking Oracle Net over TCP itself, with no
// client installed.
enum class ClientPath { Library, Thin };

struct LogonSettings
{
    QString user;
    QString password;
    QString database;         // the connect identifier, unchanged
    unsigned callTimeout = 0; // milliseconds a round trip may take; 0: no limit
    ClientPath path = ClientPath::Library;
};
