// Every session names at most one blocker, so the sessions and their blockers
// form a forest, but for rings; walks are iterative, as a chain may be as
// long as the session list.
#include "ActivitySnapshot.h"

#include "Texts.h"

#include <QHash>

#include <algorithm>

namespace {

constexpr int typeColumn = ActivityStatements::sessionsColumn(u"type");
constexpr int shownColumns = typeColumn; // TYPE is the statement's last column
static_assert(typeColumn + 1 == int(ActivityStatements::sessionsColumns.size()));

QString cell(const QueryResult &result, int column, int row)
{
    return result.columns[std::size_t(column)].text(std::size_t(row));
}

struct Graph
{
    std::vector<int> blocker;               // row of the session's blocker, -1 when none is listed
    std::vector<std::vector<int>> waiters;  // rows waiting on each row directly
};

Graph blockingGraph(const QueryResult &sessions)
{
    const int rows = int(sessions.rowCount());
    QHash<QString, int> rowOfSid;
    rowOfSid.reserve(rows);
    for (int row = 0; row < rows; ++row)
        rowOfSid.insert(cell(sessions, ActivitySnapshot::Sid, row), row);
    Graph graph{std::vector<int>(std::size_t(rows), -1), std::vector<std::vector<int>>(std::size_t(rows))};
    const ResultColumn &blockers = sessions.columns[ActivitySnapshot::BlockingSession];
    for (int row = 0; row < rows; ++row) {
        if (blockers.isNull(std::size_t(row)))
            continue;
        const int blocker = rowOfSid.value(blockers.text(std::size_t(row)), -1);
        if (blocker >= 0 && blocker != row) {
            graph.blocker[std::size_t(row)] = blocker;
            graph.waiters[std::size_t(blocker)].push_back(row);
        }
    }
    return graph;
}

// Appends the chain under `head` in pre-order, then counts each node's
// waiters from the bottom up. `nodeOf` takes each row's node.
void appendChain(const Graph &graph, int head, std::vector<int> &nodeOf, std::vector<BlockingNode> &chains)
{
    const std::size_t first = chains.size();
    std::vector<std::pair<int, int>> pending = {{head, -1}}; // row, parent node
    nodeOf[std::size_t(head)] = int(chains.size());
    while (!pending.empty()) {
        const auto [row, parent] = pending.back();
        pending.pop_back();
        const int node = int(chains.size());
        nodeOf[std::size_t(row)] = node;
        const auto &waiters = graph.waiters[std::size_t(row)];
        chains.push_back({row, parent, int(waiters.size()), 0});
        // Reversed, so that waiters come out in row order.
        for (auto waiter = waiters.rbegin(); waiter != waiters.rend(); ++waiter) {
            if (nodeOf[std::size_t(*waiter)] < 0) {
                nodeOf[std::size_t(*waiter)] = node; // placed; its own node comes when it is popped
                pending.emplace_back(*waiter, node);
            }
        }
    }
    for (std::size_t node = chains.size(); node-- > first + 1;)
        chains[std::size_t(chains[node].parent)].total += chains[node].total + 1;
}

std::vector<BlockingNode> blockingChains(const QueryResult &sessions, const Graph &graph)
{
    const ResultColumn &blockers = sessions.columns[ActivitySnapshot::BlockingSession];
    const std::size_t rows = graph.blocker.size();
    std::vector<int> nodeOf(rows, -1);
    std::vector<BlockingNode> chains;
    for (std::size_t row = 0; row < rows; ++row) {
        const bool inChain = !graph.waiters[row].empty() || !blockers.isNull(row);
        if (inChain && graph.blocker[row] < 0)
            appendChain(graph, int(row), nodeOf, chains);
    }
    // What is left waits in a ring: every session of the ring has the whole
    // chain waiting on it, as its head does.
    std::vector<std::size_t> walkedFrom(rows, rows);
    for (std::size_t row = 0; row < rows; ++row) {
        if (nodeOf[row] >= 0 || graph.waiters[row].empty())
            continue;
        // Up the blockers until a session comes round again: it is on the ring.
        int member = int(row);
        while (walkedFrom[std::size_t(member)] != row) {
            walkedFrom[std::size_t(member)] = row;
            member = graph.blocker[std::size_t(member)];
        }
        int lowest = member;
        for (int next = graph.blocker[std::size_t(member)]; next != member; next = graph.blocker[std::size_t(next)])
            lowest = std::min(lowest, next);
        const std::size_t head = chains.size();
        appendChain(graph, lowest, nodeOf, chains);
        for (int next = graph.blocker[std::size_t(lowest)]; next != lowest; next = graph.blocker[std::size_t(next)])
            chains[std::size_t(nodeOf[std::size_t(next)])].total = chains[head].total;
    }
    return chains;
}

QueryResult shownRows(const QueryResult &sessions, const std::vector<QString> &marks, bool withBackground)
{
    const ResultColumn &types = sessions.columns[typeColumn];
    std::vector<std::size_t> rows;
    rows.reserve(std::size_t(sessions.rowCount()));
    for (std::size_t row = 0; row < std::size_t(sessions.rowCount()); ++row) {
        if (withBackground || types.isNull(row) || types.bytes(row) != "BACKGROUND")
            rows.push_back(row);
    }
    QueryResult shown;
    shown.fields = sessions.fields.first(shownColumns);
    Field marksField;
    marksField.name = Texts::blockingColumn();
    shown.fields.append(marksField);
    shown.columns.resize(shownColumns + 1);
    for (int column = 0; column < shownColumns; ++column) {
        const ResultColumn &from = sessions.columns[std::size_t(column)];
        ResultColumn &to = shown.columns[std::size_t(column)];
        for (std::size_t row : rows) {
            if (from.isNull(row))
                to.appendNull();
            else
                to.append(from.bytes(row));
        }
    }
    ResultColumn &marked = shown.columns.back();
    for (std::size_t row : rows) {
        if (marks[row].isNull())
            marked.appendNull();
        else
            marked.append(marks[row].toUtf8());
    }
    for (ResultColumn &column : shown.columns)
        column.shrinkToFit();
    return shown;
}

} // namespace

SessionKey ActivitySnapshot::keyAt(int row) const
{
    return {cell(*all, Sid, row), cell(*all, Serial, row)};
}

std::optional<int> ActivitySnapshot::rowOf(const SessionKey &key) const
{
    for (int row = 0; row < int(all->rowCount()); ++row) {
        if (keyAt(row) == key)
            return row;
    }
    return std::nullopt;
}

ActivitySnapshot makeActivitySnapshot(const QueryResult &sessions)
{
    const Graph graph = blockingGraph(sessions);
    ActivitySnapshot snapshot;
    snapshot.chains = blockingChains(sessions, graph);

    std::vector<QString> marks(graph.blocker.size());
    const ResultColumn &blockers = sessions.columns[ActivitySnapshot::BlockingSession];
    for (std::size_t row = 0; row < marks.size(); ++row) {
        if (!blockers.isNull(row))
            marks[row] = Texts::blockedBy(blockers.text(row));
    }
    for (const BlockingNode &node : snapshot.chains) {
        if (node.direct > 0)
            marks[std::size_t(node.row)] = Texts::blockingMark(marks[std::size_t(node.row)], node.direct, node.total);
    }
    snapshot.all = std::make_shared<const QueryResult>(shownRows(sessions, marks, true));
    snapshot.foreground = std::make_shared<const QueryResult>(shownRows(sessions, marks, false));
    return snapshot;
}
