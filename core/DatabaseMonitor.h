// The monitoring core: the connection conexionBD, configured as designed, the
// monitoring views on it (one per entry of monitoringViews, in refresh order),
// and the worker thread on which the session lives and every client call
// runs. No widgets; the window owns one and binds a grid to each view's data
// source. Threads: the window's; only the worker's jobs run elsewhere.
#pragma once

#include "HistorySamples.h"
#include "Mailbox.h"
#include "MonitoringView.h"
#include "SessionWorker.h"
#include "TZConnection.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class HistoryWriter;

class DatabaseMonitor : public QObject
{
    Q_OBJECT

public:
    enum class Activity { Idle, Connecting, Refreshing, Disconnecting };
    Q_ENUM(Activity)

    // How a round trip ended, for whoever started it: its failure (none when
    // it succeeded or was cancelled), a warning the logon gave, and whether
    // the user cancelled it.
    struct Outcome
    {
        std::optional<Failure> failure;
        QString logonWarning;
        bool cancelled = false;
    };
    using Report = std::function<void(const Outcome &)>;

    explicit DatabaseMonitor(QObject *parent = nullptr);
    // Cancels what runs, closes the views and hands the close of the session
    // to the worker; waits at most half a second for it, then leaves the
    // worker to finish on its own (see RoundTripWorker::stop). No client call
    // on this thread.
    ~DatabaseMonitor() override;

    TZConnection &conexionBD() { return m_conexionBD; }

    // The views in refresh order, as monitoringViews lists them.
    const std::vector<std::unique_ptr<MonitoringView>> &views() const { return m_views; }

    Activity activity() const { return m_activity; }
    bool isBusy() const { return m_activity != Activity::Idle; }

    // Each starts a round trip on the worker and returns at once; `done` runs
    // on this thread when it ends (or at once when cancelled), unless the
    // monitor is gone by then.
    //
    // Logs on with the connection's settings (taking its password), then
    // refreshes the views in order; the first failure ends it. A session
    // whose logon succeeded stays open even when a view fails, unless the
    // failure means the session is gone. Call only while idle.
    void connectAndRefresh(Report done);
    // Runs the views again on the open session; the first failure ends it,
    // closing its view and leaving the later ones as they were. Call only
    // while idle and connected.
    void refresh(Report done);
    // Closes the views, then the session; the connection is closed either
    // way. Call while idle and connected, or while a refresh runs: the
    // refresh is then broken off and not reported.
    void disconnect(Report done);

    // Statements run after the views' at every refresh (the activity
    // window's) while set; `prepare` is asked on this thread at each refresh
    // for the round trip to run. An empty function unsets it.
    void setRefreshCompanion(std::function<SideRoundTrip()> prepare);
    // Runs `work` on the open session after the round trips posted before,
    // without the views and without an activity of its own; it reports what
    // it finds itself. disconnect() and the destructor break it off. Call
    // while connected.
    void runBeside(SideRoundTrip work);

    // Keeps a history in the file at `path` from the next connect on: every
    // successful refresh's samples, and where runs of them begin and end.
    // Without it nothing is recorded (tests, benchmarks).
    void recordHistoryIn(const QString &path);
    // Null unless recordHistoryIn() ran.
    HistoryWriter *history() const { return m_history.get(); }
    // Which database the open session is on; none when not connected or
    // when the session may not read it.
    const std::optional<DatabaseIdentity> &identity() const { return m_identity; }

    // Ends a connect or a refresh now: a running statement is interrupted, a
    // round trip not yet started never starts, an attach in progress is left
    // to the worker, which closes what it opens. The views and the connection
    // are left as before a refresh, or closed for a connect. Nothing else is
    // reported. Does nothing otherwise.
    void cancel();

signals:
    void activityChanged(DatabaseMonitor::Activity activity);
    // Every view opened, by a connect or a refresh.
    void viewsRefreshed();

private:
    struct Job
    {
        quint64 id;
        Cancellation cancellation;
        Report done;
    };

    std::vector<QByteArray> statements() const;
    std::shared_ptr<Job> begin(Activity activity, Report done);
    // Runs `work` on the worker unless the job is cancelled before it starts.
    void post(const std::shared_ptr<Job> &job, SessionWorker::Job work);
    // Reports the outcome of the current job; a job cancelled or replaced
    // meanwhile (stale) is not reported again.
    void end(std::shared_ptr<Job> job, Outcome outcome);
    void finishViews(const std::shared_ptr<Job> &job, RoundTripResult &result);
    // The session a connect opened, closed on the worker unless a later
    // connect has replaced it by then.
    void closeOpenedBy(quint64 connect);
    void setActivity(Activity activity);
    // What a round trip found for the history, on the window's thread.
    struct Recording;
    // Worker thread.
    static std::shared_ptr<Recording> takeRecording(const SessionHolder &session, const RoundTripResult &result,
                                                    bool connect, Cancellation &cancellation);
    void keepHistory(const Recording &recording);
    void endRun();

    std::function<SideRoundTrip()> m_companion;
    std::unique_ptr<HistoryWriter> m_history;
    std::optional<DatabaseIdentity> m_identity;
    // Shared by the runBeside() work of one session.
    std::shared_ptr<Cancellation> m_besideCancellation = std::make_shared<Cancellation>();
    TZConnection m_conexionBD;
    std::vector<std::unique_ptr<MonitoringView>> m_views;
    Activity m_activity = Activity::Idle;
    quint64 m_jobs = 0;
    std::shared_ptr<Job> m_job;
    std::shared_ptr<Mailbox> m_mailbox;
    SessionWorker m_worker;
};
