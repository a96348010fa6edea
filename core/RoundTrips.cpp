// One logon attempt per connect: a refused logon ends the round trip, so no
// view tries to log on again.
#include "RoundTrips.h"

#include "Texts.h"

#include <new>

namespace {

// What else than a Failure a round trip may throw (memory running out, a
// fault of the program), as one: it ends the round trip like a lost session.
Failure failureOf(const std::exception &unexpected)
{
    const bool noMemory = dynamic_cast<const std::bad_alloc *>(&unexpected) != nullptr;
    const QString text = noMemory ? Texts::outOfMemory() : Texts::unexpectedFailure(QString::fromUtf8(unexpected.what()));
    return Failure(text.toStdString(), 0, true);
}

// The break reaches the statements while they run, and never a session that
// is closing: detached on every way out.
class AttachedSession
{
public:
    AttachedSession(Cancellation &cancellation, const SessionHolder &session) : m_cancellation(cancellation)
    {
        m_cancellation.attach(session.breakTarget());
    }
    ~AttachedSession() { m_cancellation.attach(nullptr); }
    AttachedSession(const AttachedSession &) = delete;
    AttachedSession &operator=(const AttachedSession &) = delete;

private:
    Cancellation &m_cancellation;
};

void runViews(const SessionHolder &session, const std::vector<QByteArray> &statements,
              Cancellation &cancellation, RoundTripResult &result)
{
    const AttachedSession attached(cancellation, session);
    try {
        for (const QByteArray &statement : statements) {
            if (cancellation.requested())
                return;
            result.views.push_back(session.run(statement, [&cancellation] { return cancellation.requested(); }));
        }
    } catch (const Failure &failure) {
        result.failure = failure;
    } catch (const std::exception &unexpected) {
        result.failure = failureOf(unexpected);
    }
}

} // namespace

RoundTripResult logOnAndRun(SessionHolder &session, const LogonSettings &settings,
                            const std::vector<QByteArray> &statements, Cancellation &cancellation)
{
    RoundTripResult result;
    closeSession(session);
    // The client library's attach and logon are one call that nothing
    // interrupts; a logon over Oracle Net watches the interrupt throughout.
    if (cancellation.requested())
        return result;
    try {
        session.open(settings, cancellation.interrupt());
    } catch (const Failure &failure) {
        result.failure = failure;
        return result;
    } catch (const std::exception &unexpected) {
        result.failure = failureOf(unexpected);
        return result;
    }
    result.logonWarning = session.logonWarning();
    runViews(session, statements, cancellation, result);
    // A session nobody will show any more: closed as well as it goes.
    if (cancellation.requested())
        closeSession(session);
    result.sessionOpen = session.isOpen();
    return result;
}

RoundTripResult runAgain(const SessionHolder &session, const std::vector<QByteArray> &statements,
                         Cancellation &cancellation)
{
    RoundTripResult result;
    runViews(session, statements, cancellation, result);
    return result;
}

RoundTripResult closeSession(SessionHolder &session)
{
    RoundTripResult result;
    try {
        session.close();
    } catch (const Failure &failure) {
        result.failure = failure;
    } catch (const std::exception &unexpected) {
        result.failure = failureOf(unexpected);
    }
    return result;
}

std::optional<Failure> runBeside(const SessionHolder &session, const SideRoundTrip &work,
                                 Cancellation &cancellation)
{
    const AttachedSession attached(cancellation, session);
    const auto cancelled = [&cancellation] { return cancellation.requested(); };
    try {
        return work([&session, &cancelled](const QByteArray &statement) { return session.run(statement, cancelled); });
    } catch (const Failure &failure) {
        return failure;
    } catch (const std::exception &unexpected) {
        return failureOf(unexpected);
    }
}
