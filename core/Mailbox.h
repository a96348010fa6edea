// Where a job's outcome is delivered: a function run on the receiver's thread.
// The receiver closes the mailbox before it goes; what arrives later is
// dropped, so a late answer never reaches an object that is gone.
// Threads: deliver() any; close() the receiver's thread.
#pragma once

#include <functional>
#include <mutex>

class QObject;

class Mailbox
{
public:
    explicit Mailbox(QObject *receiver) : m_receiver(receiver) {}

    void deliver(std::function<void()> function);
    void close();

private:
    std::mutex m_mutex;
    QObject *m_receiver;
};
