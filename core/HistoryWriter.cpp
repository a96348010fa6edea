// The store is opened on the writer's thread at the first write and again
// after a failure, so a file that was locked or lacked space at one refresh
// is tried afresh at the next.
#include "HistoryWriter.h"

#include "HistoryStore.h"
#include "Texts.h"

#include <QDateTime>
#include <QFile>
#include <QStandardPaths>
#include <optional>

namespace {
constexpr std::chrono::seconds writerStopWait{2};
// Folding once an hour is plenty: retention counts in hours and days.
constexpr qint64 foldEvery = HistoryRetention::hour;
} // namespace

struct HistoryWriter::State
{
    QString path;
    std::chrono::milliseconds busyWait;
    std::unique_ptr<HistoryStore> store;
    qint64 lastFold = 0;
    bool toldLocked = false;
    bool toldNotWritten = false;
};

QString HistoryWriter::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/torvelan/historial.sqlite");
}

HistoryWriter::HistoryWriter(const QString &path, QObject *parent, std::chrono::milliseconds busyWait)
    : QObject(parent), m_path(path), m_state(std::make_shared<State>()), m_mailbox(std::make_shared<Mailbox>(this))
{
    m_state->path = path;
    m_state->busyWait = busyWait;
}

HistoryWriter::~HistoryWriter()
{
    m_mailbox->close();
    m_thread.stop(writerStopWait);
}

void HistoryWriter::record(const DatabaseIdentity &identity, SampleSet samples)
{
    post([identity, samples = std::move(samples)](State &state) {
        state.store->record(identity, samples);
        if (samples.at - state.lastFold >= foldEvery) {
            state.store->fold(samples.at);
            state.lastFold = samples.at;
        }
    });
}

void HistoryWriter::recordBreak(const DatabaseIdentity &identity, RunBreak runBreak)
{
    post([identity, runBreak](State &state) { state.store->recordBreak(identity, runBreak); });
}

// A damaged file is renamed with its WAL and shared-memory files beside it,
// so nothing of it is lost, and a new one is started in its place.
void HistoryWriter::post(std::function<void(State &)> write)
{
    m_thread.post([state = m_state, mailbox = m_mailbox, this, write = std::move(write)] {
        std::optional<QString> message;
        bool written = false;
        for (int attempt = 0; attempt < 2 && !written; ++attempt) {
            try {
                if (!state->store)
                    state->store = std::make_unique<HistoryStore>(state->path, HistoryStore::Access::ReadWrite,
                                                                  state->busyWait);
                write(*state);
                written = true;
            } catch (const HistoryFailure &failure) {
                state->store.reset();
                if (failure.kind() == HistoryFailure::Kind::Damaged && attempt == 0) {
                    const QString aside = state->path + QStringLiteral(".danado-")
                        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
                    QFile::rename(state->path, aside);
                    QFile::rename(state->path + QStringLiteral("-wal"), aside + QStringLiteral("-wal"));
                    QFile::remove(state->path + QStringLiteral("-shm"));
                    message = Texts::historyDamaged(state->path, aside);
                    continue;
                }
                bool &told = failure.kind() == HistoryFailure::Kind::Locked ? state->toldLocked : state->toldNotWritten;
                if (!told && !message) {
                    told = true;
                    message = failure.kind() == HistoryFailure::Kind::Locked
                        ? Texts::historyLocked(state->path)
                        : Texts::historyNotWritten(state->path, QString::fromStdString(failure.message()));
                }
                break;
            }
        }
        if (message || written) {
            mailbox->deliver([this, message, written] {
                if (message)
                    emit problem(*message);
                if (written)
                    emit recorded();
            });
        }
    });
}
