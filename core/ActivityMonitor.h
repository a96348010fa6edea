// What the session activity window shows, kept on the window's thread: the
// sessions (every one, or without background processes) for its grid, the
// blocking chains, the statement text of the session the user selected, and
// whether the user may read the views at all. Its statements run on the
// monitor's worker, on the open session: after the views at every refresh,
// and on their own for its own refresh and for a new selection. A refused
// read of V$SESSION (ORA-00942, ORA-01031) is a state shown in the window,
// not a failure. Threads: window thread.
#pragma once

#include "ActivitySnapshot.h"
#include "RoundTrips.h"
#include "TDataSource.h"
#include "TZReadOnlyQuery.h"

#include <QObject>
#include <memory>
#include <optional>

class DatabaseMonitor;
class Mailbox;

class ActivityMonitor : public QObject
{
    Q_OBJECT

public:
    // Rides on `monitor`'s refreshes from now on; `monitor` must outlive it.
    explicit ActivityMonitor(DatabaseMonitor &monitor, QObject *parent = nullptr);
    // Leaves the monitor's refreshes; what its statements still bring back is dropped.
    ~ActivityMonitor() override;

    // The grid's rows: the last snapshot's, with or without background processes.
    TDataSource &dataSource() { return m_dataSource; }
    // The last snapshot read (its results are null before the first).
    std::shared_ptr<const ActivitySnapshot> snapshot() const { return m_snapshot; }
    // Empty while the sessions can be read; otherwise the message saying
    // which view the user may not read and what grants it.
    QString unreadableMessage() const { return m_unreadable; }
    // The text shown for the selected session's statement.
    QString sqlText() const { return m_sqlText; }

    bool backgroundShown() const { return m_backgroundShown; }
    void setBackgroundShown(bool shown);

    // Reads the sessions again (one statement, plus the selected session's
    // text), without the views. Does nothing while not connected.
    void refresh();
    // Follows `key`, whose current SQL id is `sqlId` (empty when it runs no
    // statement): the statement text is read on the worker, unless there is
    // none to read. The same key again does nothing.
    void selectSession(const std::optional<SessionKey> &key, const QString &sqlId);

signals:
    void snapshotChanged();
    void sqlTextChanged(const QString &text);
    // The sessions became readable or unreadable.
    void readabilityChanged();
    // A failure of refresh() or of a selection's read; a refresh of the
    // views reports its own.
    void failed(const Failure &failure);

private:
    struct Round;
    struct Request
    {
        bool readSessions = true;
        std::optional<SessionKey> selected;
        QString sqlId; // when the sessions are not read
    };

    // The statements of `request` as a side round trip; `ownRound` when it
    // does not ride on a refresh of the views, which would report its failure.
    SideRoundTrip roundTrip(Request request, bool ownRound);
    void adopt(const Round &round, bool ownRound);
    void showSqlText(const QString &text);

    DatabaseMonitor &m_monitor;
    TZReadOnlyQuery m_query;
    TDataSource m_dataSource;
    std::shared_ptr<const ActivitySnapshot> m_snapshot;
    std::shared_ptr<Mailbox> m_mailbox;
    std::optional<SessionKey> m_selected;
    QString m_unreadable;
    QString m_sqlText;
    bool m_backgroundShown = false;
};
