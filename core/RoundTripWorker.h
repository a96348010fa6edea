// The one thread on which every client call of the monitor's connection
// runs: jobs run there one at a time, in the order they were posted. What a
// job hands back goes through a Mailbox, never through shared state.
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

    // Runs `job` on the worker thread after the jobs posted before it.
    void post(std::function<void()> job);

    // Lets the running job finish and waits up to `timeout` for it. Returns
    // false when a call is still running (a client that does not return):
    // the thread is then abandoned, left to end on its own and never waited
    // for again; it and its context are deleted once it ends. Idempotent.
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
