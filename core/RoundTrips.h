// The work of a click as it runs on the worker thread: log on and run the
// views, run the views again, or close the session. Each works on the
// session that lives on the worker and returns one finished result for the
// window's thread; none touches a view or a model. Threads: worker thread.
#pragma once

#include "Cancellation.h"
#include "Failure.h"
#include "QueryResult.h"
#include "SessionHolder.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// What lives on the worker between round trips: the session, and which
// connect opened it (0 when none is open).
struct WorkerState
{
    SessionHolder session;
    quint64 openedBy = 0;
};

struct RoundTripResult
{
    bool sessionOpen = false;       // a connect's session is open on the worker
    std::vector<QueryResult> views; // the views that opened, in refresh order
    std::optional<Failure> failure; // the first failure, which ended the round trip
    QString logonWarning;
};

// Closes a session an earlier connect left open, logs on, then runs the
// statements in order until one fails. Cancelled before the logon, it tries
// nothing; cancelled later, the session is closed again here.
RoundTripResult logOnAndRun(SessionHolder &session, const LogonSettings &settings,
                            const std::vector<QByteArray> &statements, Cancellation &cancellation);

// Runs the statements in order on the open session until one fails or the
// round trip is cancelled.
RoundTripResult runAgain(const SessionHolder &session, const std::vector<QByteArray> &statements,
                         Cancellation &cancellation);

// Closes the session; a failing step is reported, the session is gone either way.
RoundTripResult closeSession(SessionHolder &session);

// Runs one statement on the open session and returns its whole result;
// throws Failure (ORA-01013 once the round trip is cancelled).
using StatementRunner = std::function<QueryResult(const QByteArray &statement)>;

// Statements run beside the views' (those of the activity window), on the
// worker. Returns the failure that ends the round trip it is part of, or
// none: a failure it shows in a place of its own is not one.
using SideRoundTrip = std::function<std::optional<Failure>(const StatementRunner &run)>;

// Runs `work` on the open session, `cancellation`'s break reaching its
// statements; a Failure it throws is returned.
std::optional<Failure> runBeside(const SessionHolder &session, const SideRoundTrip &work,
                                 Cancellation &cancellation);
