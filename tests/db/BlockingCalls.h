// The designed blocking calls for db tests that run on one thread: a
// connection's open and close, and a query's open with the implicit open of
// its connection. The program splits them between the window's objects
// (settings, Connected, results) and the worker's session; here one thread
// plays both sides, in the order the monitor keeps.
#pragma once

#include "TZConnection.h"
#include "TZReadOnlyQuery.h"
#include "SessionHolder.h"

struct BlockingCalls
{
    explicit BlockingCalls(TZConnection &connection) : connection(connection) {}

    TZConnection &connection;
    SessionHolder session;

    // Does nothing when connected; throws Failure and stays closed otherwise.
    void open()
    {
        if (connection.isConnected())
            return;
        session.open(connection.takeLogonSettings());
        connection.markOpen();
    }

    // The bound queries close first, then the session; closed either way.
    void close()
    {
        connection.markClosed();
        session.close();
    }

    // Does nothing when the query is open; throws Failure and leaves it closed.
    void open(TZReadOnlyQuery &query)
    {
        if (query.isActive())
            return;
        open();
        query.adoptResult(session.run(query.statementText().toUtf8()));
    }
};
