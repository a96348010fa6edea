// One refresh of the session activity window, made whole off the window's
// thread from the result of ActivityStatements::sessions: the rows the grid
// shows (every session, and the same without background processes), each
// with a last column that marks blocking, and the blocking chains as a tree.
// Made on the worker, then only read. Threads: any.
#pragma once

#include "ActivityStatements.h"
#include "QueryResult.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

// A session as the window follows it across refreshes: a SID is reused once
// its session ends, the pair is not.
struct SessionKey
{
    QString sid;
    QString serial;

    bool operator==(const SessionKey &) const = default;
};

// One session of a blocking chain.
struct BlockingNode
{
    int row = 0;     // in ActivitySnapshot::all
    int parent = -1; // index in ActivitySnapshot::chains; -1 for the head of a chain
    int direct = 0;  // sessions waiting on it directly
    int total = 0;   // sessions waiting on it, directly or further down its chain
};

struct ActivitySnapshot
{
    // The columns of the shown results, by position in the statement's select
    // list; Marks is the window's own, in place of TYPE, which is not shown.
    enum Column {
        Sid = ActivityStatements::sessionsColumn(u"sid"),
        Serial = ActivityStatements::sessionsColumn(u"serial#"),
        User = ActivityStatements::sessionsColumn(u"username"),
        Status = ActivityStatements::sessionsColumn(u"status"),
        SqlId = ActivityStatements::sessionsColumn(u"sql_id"),
        Event = ActivityStatements::sessionsColumn(u"event"),
        BlockingSession = ActivityStatements::sessionsColumn(u"blocking_session"),
        Marks = ActivityStatements::sessionsColumn(u"type"),
    };

    std::shared_ptr<const QueryResult> all;
    std::shared_ptr<const QueryResult> foreground; // without background processes
    // Every session that blocks or waits on another, each after the one
    // it waits on (pre-order). A chain whose blocker is not listed (another
    // instance's session) starts at the waiter; a ring (a deadlock not yet
    // broken) starts at its lowest row.
    std::vector<BlockingNode> chains;

    SessionKey keyAt(int row) const;
    // The row of `key` in `all`, if it is still there.
    std::optional<int> rowOf(const SessionKey &key) const;
};

// `sessions` is the whole result of ActivityStatements::sessions.
ActivitySnapshot makeActivitySnapshot(const QueryResult &sessions);
