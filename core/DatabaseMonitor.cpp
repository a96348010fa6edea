// Round trips run on the worker, where the session lives; their results come
// back whole and are put in place here, in refresh order. A job the user
// cancelled is reported at once and whatever its round trip still brings back
// is dropped (a session it opened closed on the worker), so nothing is
// reported twice.
#include "DatabaseMonitor.h"

#include "HistorySampling.h"
#include "HistoryWriter.h"

#include <QDateTime>

namespace {

// Closing the window must end the program within a second, even with a
// client that does not return.
constexpr std::chrono::milliseconds workerStopWait{500};

qint64 now()
{
    return QDateTime::currentSecsSinceEpoch();
}

} // namespace

// Made whole on the worker after the views ran.
struct DatabaseMonitor::Recording
{
    std::optional<DatabaseIdentity> identity; // a connect's
    std::optional<SampleSet> samples;
    qint64 began = 0;                         // a connect's start
};

// The identity (at a connect) and the samples, read on the session the views
// just ran on; only when every view opened.
std::shared_ptr<DatabaseMonitor::Recording> DatabaseMonitor::takeRecording(const SessionHolder &session,
                                                                           const RoundTripResult &result, bool connect,
                                                                           Cancellation &cancellation)
{
    auto recording = std::make_shared<Recording>();
    if (result.failure || cancellation.requested())
        return recording;
    ::runBeside(session, [&](const StatementRunner &run) -> std::optional<Failure> {
        if (connect)
            recording->identity = readIdentity(run);
        recording->samples = takeSamples(result.views, run, now());
        return std::nullopt;
    }, cancellation);
    return recording;
}

DatabaseMonitor::DatabaseMonitor(QObject *parent) : QObject(parent), m_mailbox(std::make_shared<Mailbox>(this))
{
    m_conexionBD.setObjectName(QStringLiteral("conexionBD"));
    m_conexionBD.setProtocol(QStringLiteral("oracle-9i"));
    m_conexionBD.setPort(0);
    m_conexionBD.setAutoCommit(true);
    m_conexionBD.setReadOnly(true);
    m_conexionBD.setTransactIsolationLevel(TZConnection::tiNone);
    m_conexionBD.setSqlHourGlass(false);
    m_conexionBD.setLoginPrompt(false);
    for (const ViewDefinition &definition : monitoringViews)
        m_views.push_back(std::make_unique<MonitoringView>(definition, m_conexionBD));
}

// A worker that had to be abandoned is still inside a client call; it runs
// the close after it and ends on its own.
DatabaseMonitor::~DatabaseMonitor()
{
    endRun();
    m_mailbox->close();
    if (m_job)
        m_job->cancellation.request();
    m_besideCancellation->request();
    m_conexionBD.markClosed();
    m_worker.stop(workerStopWait);
}

std::vector<QByteArray> DatabaseMonitor::statements() const
{
    std::vector<QByteArray> texts;
    for (const std::unique_ptr<MonitoringView> &view : m_views)
        texts.push_back(view->statement());
    return texts;
}

void DatabaseMonitor::connectAndRefresh(Report done)
{
    Q_ASSERT(!isBusy());
    auto job = begin(Activity::Connecting, std::move(done));
    endRun();
    m_identity.reset();
    post(job, [this, job, settings = m_conexionBD.takeLogonSettings(), statements = statements(),
               mailbox = m_mailbox, recorded = bool(m_history), began = now()](WorkerState &state) {
        auto result = std::make_shared<RoundTripResult>(
            logOnAndRun(state.session, settings, statements, job->cancellation));
        state.openedBy = result->sessionOpen ? job->id : 0;
        auto recording = std::make_shared<Recording>();
        if (recorded && result->sessionOpen)
            recording = takeRecording(state.session, *result, true, job->cancellation);
        recording->began = began;
        mailbox->deliver([this, job, result, recording] {
            if (job != m_job) {
                if (result->sessionOpen)
                    closeOpenedBy(job->id);
                return;
            }
            if (result->sessionOpen) {
                m_conexionBD.markOpen();
                keepHistory(*recording);
            }
            finishViews(job, *result);
        });
    });
}

void DatabaseMonitor::refresh(Report done)
{
    Q_ASSERT(!isBusy() && m_conexionBD.isConnected());
    auto job = begin(Activity::Refreshing, std::move(done));
    SideRoundTrip companion = m_companion ? m_companion() : SideRoundTrip();
    post(job, [this, job, statements = statements(), companion = std::move(companion),
               mailbox = m_mailbox, recorded = m_history && m_identity](WorkerState &state) {
        auto result = std::make_shared<RoundTripResult>(runAgain(state.session, statements, job->cancellation));
        auto recording = recorded ? takeRecording(state.session, *result, false, job->cancellation)
                                  : std::make_shared<Recording>();
        if (companion && !result->failure && !job->cancellation.requested())
            result->failure = ::runBeside(state.session, companion, job->cancellation);
        mailbox->deliver([this, job, result, recording] {
            if (job != m_job)
                return;
            keepHistory(*recording);
            if (result->failure)
                endRun();
            finishViews(job, *result);
        });
    });
}

void DatabaseMonitor::disconnect(Report done)
{
    Q_ASSERT(m_activity == Activity::Idle || m_activity == Activity::Refreshing);
    Q_ASSERT(m_conexionBD.isConnected());
    if (m_job)
        m_job->cancellation.request();
    m_besideCancellation->request();
    m_besideCancellation = std::make_shared<Cancellation>();
    auto job = begin(Activity::Disconnecting, std::move(done));
    endRun();
    m_identity.reset();
    m_conexionBD.markClosed();
    // Not cancellable: the close runs whatever comes after.
    m_worker.post([this, job, mailbox = m_mailbox](WorkerState &state) {
        auto result = std::make_shared<RoundTripResult>(closeSession(state.session));
        state.openedBy = 0;
        mailbox->deliver([this, job, result] { end(job, {result->failure, {}, false}); });
    });
}

void DatabaseMonitor::setRefreshCompanion(std::function<SideRoundTrip()> prepare)
{
    m_companion = std::move(prepare);
}

void DatabaseMonitor::runBeside(SideRoundTrip work)
{
    Q_ASSERT(m_conexionBD.isConnected());
    m_worker.post([work = std::move(work), cancellation = m_besideCancellation](WorkerState &state) {
        if (!cancellation->requested())
            ::runBeside(state.session, work, *cancellation);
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
    m_job->id = ++m_jobs;
    m_job->done = std::move(done);
    setActivity(activity);
    return m_job;
}

void DatabaseMonitor::post(const std::shared_ptr<Job> &job, SessionWorker::Job work)
{
    m_worker.post([job, work = std::move(work)](WorkerState &state) {
        if (!job->cancellation.requested())
            work(state);
    });
}

// The report may open a box with a nested event loop in which the monitor is
// deleted: nothing touches it afterwards.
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
// session is gone: then it is closed at once with every view.
void DatabaseMonitor::finishViews(const std::shared_ptr<Job> &job, RoundTripResult &result)
{
    for (std::size_t i = 0; i < result.views.size(); ++i)
        m_views[i]->adopt(std::move(result.views[i]));
    if (result.failure) {
        if (result.failure->sessionLost()) {
            m_conexionBD.markClosed();
            m_worker.postClose();
        } else if (result.views.size() < m_views.size()) {
            m_views[result.views.size()]->query().close();
        }
    }
    if (!result.failure && result.views.size() == m_views.size())
        emit viewsRefreshed();
    end(job, {result.failure, result.logonWarning, false});
}

void DatabaseMonitor::closeOpenedBy(quint64 connect)
{
    m_worker.post([connect](WorkerState &state) {
        if (state.openedBy != connect)
            return;
        closeSession(state.session);
        state.openedBy = 0;
    });
}

void DatabaseMonitor::setActivity(Activity activity)
{
    if (activity == m_activity)
        return;
    m_activity = activity;
    emit activityChanged(activity);
}

void DatabaseMonitor::recordHistoryIn(const QString &path)
{
    m_history = std::make_unique<HistoryWriter>(path);
}

void DatabaseMonitor::keepHistory(const Recording &recording)
{
    if (!m_history)
        return;
    if (recording.identity) {
        m_identity = recording.identity;
        m_history->recordBreak(*m_identity, {recording.began, false});
    }
    if (m_identity && recording.samples)
        m_history->record(*m_identity, *recording.samples);
}

// The run of samples of the open session ends now: a refresh failed, or the
// session is being closed.
void DatabaseMonitor::endRun()
{
    if (m_history && m_identity)
        m_history->recordBreak(*m_identity, {now(), true});
}
