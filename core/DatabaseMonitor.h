// The monitoring core: the connection conexionBD, configured as designed, the
// four monitoring views on it in refresh order, and the worker thread on
// which every round trip of the connection runs. No widgets; the window owns
// one and binds a grid to each data source. Everything but the worker runs
// on the window's thread.
#pragma once

#include "MonitoringView.h"
#include "RoundTripWorker.h"
#include "RoundTrips.h"
#include "TZConnection.h"

#include <QObject>
#include <array>
#include <functional>
#include <memory>
#include <optional>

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
    // Cancels what runs, closes the views and ends the session; a failure
    // there is dropped. Waits less than a second for a client that does not
    // return, then abandons it (see RoundTripWorker::stop).
    ~DatabaseMonitor() override;

    TZConnection &conexionBD() { return m_conexionBD; }

    MonitoringView &tablespaces() { return m_tablespaces; }
    MonitoringView &dataFiles() { return m_dataFiles; }
    MonitoringView &sessionsByProgram() { return m_sessionsByProgram; }
    MonitoringView &sessionsByUser() { return m_sessionsByUser; }

    TZReadOnlyQuery &tcTablespaces() { return m_tablespaces.query(); }
    TZReadOnlyQuery &tcFicheros() { return m_dataFiles.query(); }
    TZReadOnlyQuery &tcConexionesProgramas() { return m_sessionsByProgram.query(); }
    TZReadOnlyQuery &tcConexionesUsuarios() { return m_sessionsByUser.query(); }
    TDataSource &dbTCTablespaces() { return m_tablespaces.dataSource(); }
    TDataSource &dbTCFicheros() { return m_dataFiles.dataSource(); }
    TDataSource &dbTCConexionesProgramas() { return m_sessionsByProgram.dataSource(); }
    TDataSource &dbTCConexionesUsuarios() { return m_sessionsByUser.dataSource(); }

    // The four views in refresh order.
    std::array<MonitoringView *, 4> views();

    Activity activity() const { return m_activity; }
    bool isBusy() const { return m_activity != Activity::Idle; }

    // Each starts a round trip on the worker and returns at once; `done` runs
    // on this thread when it ends (or at once when cancelled), unless the
    // monitor is gone by then. One at a time: call only while idle.
    //
    // Logs on with the connection's settings (taking its password), then
    // refreshes the four views in order; the first failure ends it. A session
    // whose logon succeeded stays open even when a view fails, unless the
    // failure means the session is gone.
    void connectAndRefresh(Report done);
    // Runs the four views again on the open session; the first failure ends
    // it, closing its view and leaving the later ones as they were.
    void refresh(Report done);
    // Closes the views, then the session; the connection is closed either way.
    void disconnect(Report done);

    // Ends a connect or a refresh now: a running statement is interrupted, an
    // attach in progress is abandoned to the worker, which closes what it
    // opens. The views and the connection are left as before a refresh, or
    // closed for a connect. Nothing else is reported. Does nothing otherwise.
    void cancel();

signals:
    void activityChanged(DatabaseMonitor::Activity activity);
    // All four views opened, by a connect or a refresh.
    void viewsRefreshed();

private:
    struct Job
    {
        Cancellation cancellation;
        Report done;
    };

    std::vector<QByteArray> statements();
    std::shared_ptr<Job> begin(Activity activity, Report done);
    // Reports the outcome of the current job; a job cancelled or replaced
    // meanwhile (stale) is not reported again.
    void end(std::shared_ptr<Job> job, Outcome outcome);
    void finishViews(const std::shared_ptr<Job> &job, RoundTripResult &result);
    // Hands a session this thread no longer shows to the worker, which closes
    // it: no round trip on this thread.
    void closeOnWorker(std::shared_ptr<DpiConnection> session);
    void setActivity(Activity activity);

    TZConnection m_conexionBD;
    MonitoringView m_tablespaces;
    MonitoringView m_dataFiles;
    MonitoringView m_sessionsByProgram;
    MonitoringView m_sessionsByUser;
    Activity m_activity = Activity::Idle;
    std::shared_ptr<Job> m_job;
    std::shared_ptr<Mailbox> m_mailbox;
    RoundTripWorker m_worker;
};
