// Qt's worker pattern: a context object living on a QThread takes queued
// functions. A client call cannot be interrupted from outside except by the
// break call, so a thread stuck in, say, an attach is abandoned rather than
// waited for.
#include "RoundTripWorker.h"

#include <QDeadlineTimer>
#include <QThread>
#include <atomic>

namespace {

std::atomic<bool> abandoned{false};
constexpr std::chrono::milliseconds destructionWait{900};

} // namespace

RoundTripWorker::RoundTripWorker() : m_thread(new QThread), m_context(new QObject)
{
    m_thread->setObjectName(QStringLiteral("round trips"));
    m_context->moveToThread(m_thread);
    m_thread->start();
}

RoundTripWorker::~RoundTripWorker()
{
    stop(destructionWait);
}

// A job reports its own failures; whatever else escapes it must not cross
// Qt's event dispatch, which would end the program.
void RoundTripWorker::post(std::function<void()> job)
{
    if (!m_context)
        return;
    QMetaObject::invokeMethod(
        m_context,
        [job = std::move(job)] {
            try {
                job();
            } catch (const std::exception &escaped) {
                qWarning("a worker job ended with an exception: %s", escaped.what());
            }
        },
        Qt::QueuedConnection);
}

bool RoundTripWorker::stop(std::chrono::milliseconds timeout)
{
    if (!m_thread)
        return true;
    // Queued behind the jobs already posted: they run first.
    QMetaObject::invokeMethod(m_context, [thread = m_thread] { thread->quit(); }, Qt::QueuedConnection);
    const bool finished = m_thread->wait(QDeadlineTimer(timeout));
    if (finished) {
        delete m_context;
        delete m_thread;
    } else {
        abandoned = true;
        // Whatever the thread holds goes once its call returns and it ends.
        QObject::connect(m_thread, &QThread::finished, m_context, &QObject::deleteLater);
        QObject::connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    }
    m_context = nullptr;
    m_thread = nullptr;
    return finished;
}

bool RoundTripWorker::anyAbandoned()
{
    return abandoned;
}
