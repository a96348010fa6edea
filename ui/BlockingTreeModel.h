// The blocking chains of one activity snapshot as the "Solo bloqueos" tree:
// each blocker above the sessions waiting on it, a row per session with its
// SID, user, status, event, SQL id and blocking mark, tinted as the grid
// tints it. It reads the snapshot in place, so a new snapshot costs one
// reset and a walk of the chains, never an item per cell: a pile-up of
// thousands of waiters stays cheap for the window. With no chain it holds
// one row that says so. Threads: the window's only.
#pragma once

#include "ActivitySnapshot.h"

#include <QAbstractItemModel>
#include <memory>
#include <optional>
#include <vector>

class BlockingTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    using QAbstractItemModel::QAbstractItemModel;

    void setSnapshot(std::shared_ptr<const ActivitySnapshot> snapshot);

    // The row in the snapshot's sessions (ActivitySnapshot::all) of the
    // session `index` shows; nothing for the row that says there is no chain.
    std::optional<int> sessionRow(const QModelIndex &index) const;
    // The session's key and current SQL id (empty when it runs nothing).
    SessionKey keyAt(int sessionRow) const { return m_snapshot->keyAt(sessionRow); }
    QString sqlIdAt(int sessionRow) const;
    // The first column of `key`'s row; invalid when the tree does not show it.
    QModelIndex indexOf(const SessionKey &key) const;
    // True when the tree holds the row that says there is no chain.
    bool showsNoChain() const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    // The children of node `node` (or of the root, at chains.size()) in
    // m_children[m_firstChild[node] .. m_firstChild[node + 1]).
    int childCount(std::size_t node) const { return m_firstChild[node + 1] - m_firstChild[node]; }
    std::size_t rootNode() const { return m_rowInParent.size(); }

    std::shared_ptr<const ActivitySnapshot> m_snapshot;
    std::vector<int> m_firstChild;
    std::vector<int> m_children;
    std::vector<int> m_rowInParent;
};
