// One logon attempt per connect: a refused logon ends the round trip, so no
// view tries to log on again.
#include "RoundTrips.h"

#include "DpiQuery.h"

namespace {

void runViews(DpiConnection &session, const std::vector<QByteArray> &statements,
              const Cancellation &cancellation, RoundTripResult &result)
{
    try {
        for (const QByteArray &statement : statements) {
            if (cancellation.requested())
                return;
            result.views.push_back(runQuery(session, statement));
        }
    } catch (const Failure &failure) {
        result.failure = failure;
    }
}

} // namespace

void Cancellation::attach(std::shared_ptr<DpiConnection> session)
{
    const std::lock_guard lock(m_mutex);
    m_session = std::move(session);
}

void Cancellation::request()
{
    m_requested = true;
    const std::lock_guard lock(m_mutex);
    if (m_session)
        m_session->breakExecution();
}

RoundTripResult logOnAndRun(const LogonSettings &settings, const std::vector<QByteArray> &statements,
                            Cancellation &cancellation)
{
    RoundTripResult result;
    try {
        result.session = logOn(settings);
    } catch (const Failure &failure) {
        result.failure = failure;
        return result;
    }
    result.logonWarning = result.session->logonWarning();
    cancellation.attach(result.session);
    runViews(*result.session, statements, cancellation, result);
    cancellation.attach(nullptr);
    // A session nobody will show any more: closed as well as it goes.
    if (cancellation.requested())
        closeSession(std::move(result.session));
    return result;
}

RoundTripResult runAgain(DpiConnection &session, const std::vector<QByteArray> &statements,
                         const Cancellation &cancellation)
{
    RoundTripResult result;
    runViews(session, statements, cancellation, result);
    return result;
}

RoundTripResult closeSession(std::shared_ptr<DpiConnection> session)
{
    RoundTripResult result;
    try {
        session->close();
    } catch (const Failure &failure) {
        result.failure = failure;
    }
    return result;
}
