// Writes the history on a thread of its own, one transaction per refresh, so
// the window's thread and the monitor's worker never wait for the disk. A
// file that cannot be written never stops the monitor: a damaged one is moved
// aside and started anew, a locked one (another instance of the program) or a
// full disk loses only that refresh's samples; each kind of trouble is told
// once, by problem(). Threads: window thread; the store lives on the
// writer's thread.
#pragma once

#include "HistorySamples.h"
#include "Mailbox.h"
#include "RoundTripWorker.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <memory>

class HistoryWriter : public QObject
{
    Q_OBJECT

public:
    // The file under $XDG_DATA_HOME/torvelan/ (or what Qt takes for it).
    static QString defaultPath();

    explicit HistoryWriter(const QString &path, QObject *parent = nullptr,
                           std::chrono::milliseconds busyWait = std::chrono::seconds(2));
    // Lets the writes already posted finish, waiting at most two seconds.
    ~HistoryWriter() override;

    QString path() const { return m_path; }

    void record(const DatabaseIdentity &identity, SampleSet samples);
    void recordBreak(const DatabaseIdentity &identity, RunBreak runBreak);

signals:
    // A refresh's samples, or where a run began or ended, are in the file.
    void recorded();
    // A trouble with the file, in the user's words; each kind once.
    void problem(const QString &message);

private:
    struct State;
    void post(std::function<void(State &)> write);

    QString m_path;
    std::shared_ptr<State> m_state;
    std::shared_ptr<Mailbox> m_mailbox;
    RoundTripWorker m_thread;
};
