// The work of a click as it runs on the worker thread: log on and run the
// views, run the views again, or close the session. Each returns one finished
// result for the window's thread; none touches a view or a model.
#pragma once

#include "DpiConnection.h"
#include "Failure.h"
#include "QueryResult.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// A user's cancel of a round trip, seen by the worker between statements and,
// through the client's break call, inside the one that runs.
class Cancellation
{
public:
    // The session the round trip's statements run on. Any thread.
    void attach(std::shared_ptr<DpiConnection> session);
    // Any thread.
    void request();
    bool requested() const { return m_requested; }

private:
    std::atomic<bool> m_requested{false};
    std::mutex m_mutex;
    std::shared_ptr<DpiConnection> m_session;
};

struct RoundTripResult
{
    std::shared_ptr<DpiConnection> session; // a connect's new session
    std::vector<QueryResult> views;         // the views that opened, in refresh order
    std::optional<Failure> failure;         // the first failure, which ended the round trip
    QString logonWarning;
};

// Logs on, then runs the statements in order until one fails. When cancelled
// meanwhile, the session is closed here and not handed back.
RoundTripResult logOnAndRun(const LogonSettings &settings, const std::vector<QByteArray> &statements,
                            Cancellation &cancellation);

// Runs the statements in order on an open session until one fails or the
// round trip is cancelled.
RoundTripResult runAgain(DpiConnection &session, const std::vector<QByteArray> &statements,
                         const Cancellation &cancellation);

// Closes the session; a failing step is reported, the session is gone either way.
RoundTripResult closeSession(std::shared_ptr<DpiConnection> session);
