// What a grid shows of its data source: the rows in the order the user chose
// by clicking a column title, and only those holding the filter text. It runs
// no statement: it orders and hides the rows the source already holds, and
// keeps its sort and filter across the source's resets (a query run again).
// With no sort and no filter it holds no rows of its own and passes every
// call straight through, so a reset costs it nothing.
// GUI thread only, like its source; a table (no children) over a table. The
// source is not owned: its destruction leaves the proxy empty.
#pragma once

#include <QAbstractProxyModel>
#include <optional>
#include <utility>
#include <vector>

class GridProxyModel : public QAbstractProxyModel
{
    Q_OBJECT

public:
    explicit GridProxyModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *model) override;

    // Keeps the rows holding `text` in any column, whatever its case; an
    // empty text keeps every row.
    void setFilterText(const QString &text);

    // Numbers (cells the source right-aligns, as it does Number fields) by
    // exact decimal value, other texts by Unicode case-insensitively; NULL
    // last whichever the direction; equal cells in the source's order. A
    // column below 0 gives back the source's order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;

private:
    // The rows shown while a sort or filter applies; both ways, since
    // persistent indexes and mapFromSource go from source to proxy.
    struct Mapping
    {
        std::vector<int> sourceRows; // by proxy row
        std::vector<int> proxyRows;  // by source row; -1 where filtered out
    };

    int sourceRow(int proxyRow) const { return m_mapping ? m_mapping->sourceRows[proxyRow] : proxyRow; }
    int proxyRow(int sourceRow) const { return m_mapping ? m_mapping->proxyRows[sourceRow] : sourceRow; }
    // The proxy rows of source rows first..last, as the smallest span
    // holding them all; first > last when the filter hides every one.
    std::pair<int, int> proxySpan(int first, int last) const;

    void sourceAboutToBeReset();
    void sourceReset();
    void forwardDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);
    void forwardHeaderDataChanged(Qt::Orientation orientation, int first, int last);

    // Moves the rows to the current sort and filter as one layout change.
    void relayout();
    void applySortAndFilter();
    bool holdsFilterText(int sourceRow) const;
    void sortRows(std::vector<int> &rows) const;

    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QString m_filterText;
    std::optional<Mapping> m_mapping; // none while the rows pass through
    QList<QMetaObject::Connection> m_sourceConnections;
};
