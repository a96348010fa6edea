// A worker thread: jobs run there one at a time, in the order they were
// posted. What a job hands back goes through a Mailbox, never through shared
// state. Post and stop from the thread that owns the worker (the window's);
// anyAbandoned() from any thread.
#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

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

// Where a job's outcome is delivered: a function run on the receiver's thread.
// The receiver closes the mailbox before it goes; what arrives later is dropped.
class Mailbox
{
public:
    explicit Mailbox(QObject *receiver) : m_receiver(receiver) {}

    // Any thread.
    void deliver(std::function<void()> function);
    // The receiver's thread.
    void close();

private:
    std::mutex m_mutex;
    QObject *m_receiver;
};
