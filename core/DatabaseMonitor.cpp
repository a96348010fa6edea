// Round trips run on the worker; their results come back whole and are put in
// place here, in refresh order. A job the user cancelled is reported at once
// and whatever its round trip still brings back is dropped (sessions closed
// on the worker), so nothing is reported twice.
#include "DatabaseMonitor.h"

#include "MonitoringStatements.h"

namespace {

constexpr int fileNameColumnWidth = 400;
// Closing the window must end the program within a second, even with a
// client that does not return.
constexpr std::chrono::milliseconds workerStopWait{500};

} // namespace

DatabaseMonitor::DatabaseMonitor(QObject *parent)
    : QObject(parent),
      m_tablespaces(QStringLiteral("tcTablespaces"), QStringLiteral("dbTCTablespaces"),
                    MonitoringStatements::tablespaces, m_conexionBD),
      m_dataFiles(QStringLiteral("tcFicheros"), QStringLiteral("dbTCFicheros"),
                  MonitoringStatements::dataFiles, m_conexionBD, fileNameColumnWidth),
      m_sessionsByProgram(QStringLiteral("tcConexionesProgramas"), QStringLiteral("dbTCConexionesProgramas"),
                          MonitoringStatements::sessionsByProgram, m_conexionBD),
      m_sessionsByUser(QStringLiteral("tcConexionesUsuarios"), QStringLiteral("dbTCConexionesUsuarios"),
                       MonitoringStatements::sessionsByUser, m_conexionBD),
      m_mailbox(std::make_shared<Mailbox>(this))
{
    m_conexionBD.setObjectName(QStringLiteral("conexionBD"));
    m_conexionBD.setProtocol(QStringLiteral("oracle-9i"));
    m_conexionBD.setPort(0);
    m_conexionBD.setAutoCommit(true);
    m_conexionBD.setReadOnly(true);
    m_conexionBD.setTransactIsolationLevel(TZConnection::tiNone);
    m_conexionBD.setSqlHourGlass(false);
    m_conexionBD.setLoginPrompt(false);
}

// Once the worker has stopped, the connection's own destructor closes the
// views and the session here. A worker that had to be abandoned may still be
// inside the session, which is then left to it.
DatabaseMonitor::~DatabaseMonitor()
{
    m_mailbox->close();
    if (m_job)
        m_job->cancellation.request();
    if (!m_worker.stop(workerStopWait))
        m_conexionBD.takeSession();
}

std::array<MonitoringView *, 4> DatabaseMonitor::views()
{
    return {&m_tablespaces, &m_dataFiles, &m_sessionsByProgram, &m_sessionsByUser};
}

std::vector<QByteArray> DatabaseMonitor::statements()
{
    std::vector<QByteArray> texts;
    for (const MonitoringView *view : views())
        texts.push_back(view->statement());
    return texts;
}

void DatabaseMonitor::connectAndRefresh(Report done)
{
    Q_ASSERT(!isBusy());
    auto job = begin(Activity::Connecting, std::move(done));
    m_worker.post([this, job, settings = m_conexionBD.takeLogonSettings(), statements = statements(),
                   mailbox = m_mailbox] {
        auto result = std::make_shared<RoundTripResult>(logOnAndRun(settings, statements, job->cancellation));
        mailbox->deliver([this, job, result] {
            if (job != m_job) {
                if (result->session)
                    closeOnWorker(std::move(result->session));
                return;
            }
            if (result->session)
                m_conexionBD.adoptSession(std::move(result->session));
            finishViews(job, *result);
        });
    });
}

void DatabaseMonitor::refresh(Report done)
{
    Q_ASSERT(!isBusy() && m_conexionBD.isConnected());
    auto job = begin(Activity::Refreshing, std::move(done));
    std::shared_ptr<DpiConnection> session = m_conexionBD.sharedSession();
    job->cancellation.attach(session);
    m_worker.post([this, job, session, statements = statements(), mailbox = m_mailbox] {
        auto result = std::make_shared<RoundTripResult>(runAgain(*session, statements, job->cancellation));
        job->cancellation.attach(nullptr);
        mailbox->deliver([this, job, result] {
            if (job == m_job)
                finishViews(job, *result);
        });
    });
}

void DatabaseMonitor::disconnect(Report done)
{
    Q_ASSERT(!isBusy());
    auto job = begin(Activity::Disconnecting, std::move(done));
    m_worker.post([this, job, session = m_conexionBD.takeSession(), mailbox = m_mailbox]() mutable {
        auto result = std::make_shared<RoundTripResult>(closeSession(std::move(session)));
        mailbox->deliver([this, job, result] { end(job, {result->failure, {}, false}); });
    });
}

void DatabaseMonitor::cancel()
{
    if (!m_job || m_activity == Activity::Disconnecting)
        return;
    m_job->cancellation.request();
    end(m_job, {std::nullopt, {}, true});
}

std::shared_ptr<DatabaseMonitor::Job> DatabaseMonitor::begin(Activity activity, Report done)
{
    m_job = std::make_shared<Job>();
    m_job->done = std::move(done);
    setActivity(activity);
    return m_job;
}

void DatabaseMonitor::end(std::shared_ptr<Job> job, Outcome outcome)
{
    if (job != m_job)
        return;
    m_job.reset();
    setActivity(Activity::Idle);
    if (job->done)
        job->done(outcome);
}

// The views that opened take their results in order; the one that failed is
// closed and those after it are left alone, unless the failure means the
// session is gone: then it is released at once with every view closed.
void DatabaseMonitor::finishViews(const std::shared_ptr<Job> &job, RoundTripResult &result)
{
    const std::array<MonitoringView *, 4> all = views();
    for (std::size_t i = 0; i < result.views.size(); ++i)
        all[i]->adopt(std::move(result.views[i]));
    if (result.failure) {
        if (result.failure->sessionLost())
            closeOnWorker(m_conexionBD.takeSession());
        else if (result.views.size() < all.size())
            all[result.views.size()]->query().close();
    }
    const bool complete = !result.failure && result.views.size() == all.size();
    end(job, {result.failure, result.logonWarning, false});
    if (complete)
        emit viewsRefreshed();
}

void DatabaseMonitor::closeOnWorker(std::shared_ptr<DpiConnection> session)
{
    if (session)
        m_worker.post([session = std::move(session)]() mutable { closeSession(std::move(session)); });
}

void DatabaseMonitor::setActivity(Activity activity)
{
    if (activity == m_activity)
        return;
    m_activity = activity;
    emit activityChanged(activity);
}
