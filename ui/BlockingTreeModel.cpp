/*
 * Serves a snapshot's blocking chains as a Qt tree without copying any row: setSnapshot indexes
 * the chains into flat arrays, index, parent and rowCount walk those arrays, and data reads text
 * straight from the snapshot's session columns. Each index's internal id is its node's position in
 * chains, or noChainId for the single placeholder row. The root is a virtual node numbered
 * chains.size().
 */
#include "BlockingTreeModel.h"

#include "BlockingRowDelegate.h"
#include "Texts.h"

#include <QBrush>
#include <algorithm>
#include <iterator>
#include <limits>
#include <numeric>

namespace {

// The snapshot's columns the tree shows, in Texts::blockingTreeTitles() order.
constexpr int treeColumns[] = {ActivitySnapshot::Sid,   ActivitySnapshot::User,  ActivitySnapshot::Status,
                               ActivitySnapshot::Event, ActivitySnapshot::SqlId, ActivitySnapshot::Marks};

// The internal id of the row that says there is no chain; a session's row
// carries its node's index.
constexpr quintptr noChainId = std::numeric_limits<quintptr>::max();

} // namespace

// The children are listed parent by parent (a counting sort on the parent,
// the root last); chains are in pre-order, so siblings keep their order.
void BlockingTreeModel::setSnapshot(std::shared_ptr<const ActivitySnapshot> snapshot)
{
    beginResetModel();
    m_snapshot = std::move(snapshot);
    // The snapshot must not be null, since it is dereferenced here without a check.
    const std::vector<BlockingNode> &chains = m_snapshot->chains;
    const std::size_t root = chains.size();
    const auto parentOf = [root](const BlockingNode &node) { return node.parent < 0 ? root : std::size_t(node.parent); };
    // There is one slot per node and one for the root, plus one more so each count can sit at
    // parent + 1. The prefix sum below then turns the counts into start offsets. Example: with
    // node 0 at the top (parent -1) and nodes 1 and 2 under it, the root is 3. The counts are
    // [0,2,0,0,1], and the sums are [0,2,2,2,3]. So node 0's children are at [0,2) and the root's
    // child is at [2,3).
    m_firstChild.assign(root + 2, 0);
    for (const BlockingNode &node : chains)
        ++m_firstChild[parentOf(node) + 1];
    std::partial_sum(m_firstChild.begin(), m_firstChild.end(), m_firstChild.begin());
    // next[p] is the next free slot in p's range. It starts at each range's start and leaves out
    // the last entry, which only marks the end.
    std::vector<int> next(m_firstChild.begin(), m_firstChild.end() - 1);
    m_children.resize(root);
    m_rowInParent.resize(root);
    for (std::size_t node = 0; node < root; ++node) {
        const std::size_t parent = parentOf(chains[node]);
        // A node's row under its parent is how far its slot lies past the start of the parent's
        // range. In the example, node 2 takes slot 1 of range [0,2) and so gets row 1.
        m_rowInParent[node] = next[parent] - m_firstChild[parent];
        m_children[std::size_t(next[parent]++)] = int(node);
    }
    endResetModel();
}

std::optional<int> BlockingTreeModel::sessionRow(const QModelIndex &index) const
{
    if (!index.isValid() || index.internalId() == noChainId)
        return std::nullopt;
    // This is the row in ActivitySnapshot::all, not in the chains.
    return m_snapshot->chains[index.internalId()].row;
}

QString BlockingTreeModel::sqlIdAt(int sessionRow) const
{
    return m_snapshot->all->columns[ActivitySnapshot::SqlId].text(std::size_t(sessionRow));
}

QModelIndex BlockingTreeModel::indexOf(const SessionKey &key) const
{
    if (!m_snapshot)
        return {};
    // The chains, not the sessions: they may be a million.
    const std::vector<BlockingNode> &chains = m_snapshot->chains;
    // The search is linear and compares each chain node's session key, through the snapshot's own
    // keyAt.
    const auto node = std::find_if(chains.begin(), chains.end(),
                                   [&](const BlockingNode &n) { return m_snapshot->keyAt(n.row) == key; });
    if (node == chains.end())
        return {};
    const auto id = std::size_t(node - chains.begin());
    // The row comes from m_rowInParent, so the index matches the one index() builds for the same
    // node.
    return createIndex(m_rowInParent[id], 0, quintptr(id));
}

bool BlockingTreeModel::showsNoChain() const
{
    // The placeholder needs sessions to be loaded and no chain to exist. With a null snapshot or
    // no session table, the tree shows no rows at all.
    return m_snapshot && m_snapshot->all && m_snapshot->chains.empty();
}

QModelIndex BlockingTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return {};
    if (!parent.isValid() && showsNoChain())
        return createIndex(row, column, noChainId);
    // A parent's internal id is its node, so its children come from that node's range. Top-level
    // rows come from the root's range.
    const std::size_t of = parent.isValid() ? std::size_t(parent.internalId()) : rootNode();
    return createIndex(row, column, quintptr(m_children[std::size_t(m_firstChild[of] + row)]));
}

QModelIndex BlockingTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == noChainId)
        return {};
    // A parent below zero marks a top-level node, whose parent is the invisible root.
    const int parent = m_snapshot->chains[child.internalId()].parent;
    if (parent < 0)
        return {};
    // The parent's own index must carry its row among its siblings, which is why m_rowInParent is
    // kept.
    return createIndex(m_rowInParent[std::size_t(parent)], 0, quintptr(parent));
}

int BlockingTreeModel::rowCount(const QModelIndex &parent) const
{
    // Only column 0 has children, and there are none before a snapshot with sessions arrives.
    if (parent.column() > 0 || !m_snapshot || !m_snapshot->all)
        return 0;
    if (!parent.isValid())
        return showsNoChain() ? 1 : childCount(rootNode());
    // The placeholder row has no children.
    return parent.internalId() == noChainId ? 0 : childCount(std::size_t(parent.internalId()));
}

int BlockingTreeModel::columnCount(const QModelIndex &) const
{
    return int(std::size(treeColumns));
}

QVariant BlockingTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (index.internalId() == noChainId)
        return role == Qt::DisplayRole && index.column() == 0 ? QVariant(Texts::noBlocking()) : QVariant();
    const BlockingNode &node = m_snapshot->chains[index.internalId()];
    switch (role) {
    case Qt::DisplayRole:
        // treeColumns maps the shown column to a snapshot column. node.row picks the session's row
        // there.
        return m_snapshot->all->columns[std::size_t(treeColumns[index.column()])].text(std::size_t(node.row));
    case Qt::BackgroundRole:
        // A node with a positive direct count is tinted as a blocker and any other as a waiter.
        // The colours are the delegate's, so the tree matches the grid.
        return QBrush(node.direct > 0 ? BlockingRowDelegate::blockerColour : BlockingRowDelegate::waiterColour);
    default:
        return {};
    }
}

QVariant BlockingTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The titles are built once, on the first call, and then shared by every model.
    static const QStringList titles = Texts::blockingTreeTitles();
    return titles.value(section);
}

Qt::ItemFlags BlockingTreeModel::flags(const QModelIndex &index) const
{
    // The placeholder row can be neither selected nor activated.
    if (!index.isValid() || index.internalId() == noChainId)
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
