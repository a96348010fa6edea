// A worker thread: jobs run there one at a time, in the order they were
// posted. What a job hands back goes through a Mailbox, never through shared
// state. Threads: the owner's (the window thread) for post and stop;
// anyAbandoned() any.
#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>

class QThread;

class RoundTripWorker
{
public:
    RoundTripWorker();
    // Stops the thread as stop() does, with a short wait.
    ~RoundTripWorker();
    RoundTripWorker(const RoundTripWorker &) = delete;
    RoundTripWorker &operator=(const RoundTripWorker &) = delete;

    // Runs `job` on the worker thread after the jobs posted before it. A job
    // posted after stop() is dropped.
    void post(std::function<void()> job);

    // Lets the jobs already posted run, then ends the thread, waiting up to
    // `timeout` for it. Returns false when a job is still running then (a
    // client call that does not return): the thread is then abandoned, runs
    // the rest of its jobs and ends on its own, never waited for again; it
    // and its context are deleted once it ends. Idempotent.
    bool stop(std::chrono::milliseconds timeout);

    // True once any worker had to be abandoned in this process; the program
    // must then end without running static destructors under that thread.
    static bool anyAbandoned();

private:
    QThread *m_thread = nullptr;
    QObject *m_context = nullptr;
};
