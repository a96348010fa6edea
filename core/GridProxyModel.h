// What a grid shows of its data source: the rows in the order the user chose
// by clicking a column title, and only those holding the filter text. It runs
// no statement: it orders and hides the rows the source already holds, and
// keeps its sort and filter across the source's resets (a query run again).
// With no sort and no filter it holds no rows of its own and passes every
// call straight through, so a reset costs it nothing.
// Sorting and filtering read the source's whole result (TDataSource's
// ResultRole) on a worker thread when there are many rows: the rows shown
// stay as they are meanwhile, and the new order comes in as one layout change
// (after a reset, as a second reset, with no rows shown in between). A newer
// request cancels the one still running. A source that offers no result
// shows its rows in its own order.
// Threads: window thread only, like its source. A table (no children) over
// a table. The source is not owned: its destruction leaves the proxy empty.
#pragma once

#include "RowArrangement.h"
#include "ShownRows.h"

#include <QAbstractProxyModel>
#include <QFuture>
#include <memory>
#include <optional>
#include <utility>

class GridProxyModel : public QAbstractProxyModel
{
    Q_OBJECT

public:
    enum class Activity { Idle, Sorting, Filtering };
    Q_ENUM(Activity)

    explicit GridProxyModel(QObject *parent = nullptr);
    ~GridProxyModel() override;

    void setSourceModel(QAbstractItemModel *model) override;

    // Keeps the rows holding `text` in any column, whatever its case; an
    // empty text keeps every row.
    void setFilterText(const QString &text);

    // Numbers (cells of a column the source marks with NumberRole) by exact
    // decimal value, other texts by Unicode case-insensitively; NULL last
    // whichever the direction; equal cells in the source's order. A column
    // below 0 gives back the source's order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    Activity activity() const { return m_activity; }
    // The rows as shown now, for work off the window's thread.
    ShownRows shownRows() const { return {m_result, m_mapping}; }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;

signals:
    void activityChanged(GridProxyModel::Activity activity);

private:
    int sourceRow(int proxyRow) const { return m_mapping ? m_mapping->resultRows[std::size_t(proxyRow)] : proxyRow; }
    int proxyRow(int sourceRow) const;
    // The proxy rows of source rows first..last, as the smallest span
    // holding them all; first > last when the filter hides every one.
    std::pair<int, int> proxySpan(int first, int last) const;

    void sourceAboutToBeReset();
    void sourceReset();
    void forwardDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);
    void forwardHeaderDataChanged(Qt::Orientation orientation, int first, int last);

    // Within a reset: takes the source's new rows and arranges them.
    void takeSourceRows();
    // Arranges the rows for the current sort and filter: returns the
    // arrangement when that is cheap enough to do at once, or starts it on a
    // worker, to come in through adoptArrangement().
    std::optional<Arrangement> arrangeOrStart(Activity activity);
    void adoptArrangement(Arrangement arrangement);
    // Moves the rows to `mapping` as one layout change.
    void relayout(std::shared_ptr<const RowMapping> mapping);
    void setActivity(Activity activity);

    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QString m_filterText;
    std::shared_ptr<const QueryResult> m_result; // the source's, as of its last reset
    std::shared_ptr<const RowMapping> m_mapping; // null while the rows pass through
    bool m_awaitingRows = false;                 // reset, and the worker not done yet
    ResultKeys m_keys;                           // made for m_result
    QFuture<Arrangement> m_running;
    quint64 m_request = 0; // counts requests; only the latest one's arrangement is taken
    Activity m_activity = Activity::Idle;
    QList<QMetaObject::Connection> m_sourceConnections;
};
