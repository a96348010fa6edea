#include "GridProxyModel.h"

#include "OffThread.h"
#include "TDataSource.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// Up to this many rows a sort or filter takes a few milliseconds: it is done
// at once, and a refresh of a small sorted grid never shows it empty.
constexpr qsizetype rowsArrangedAtOnce = 10000;

} // namespace

GridProxyModel::GridProxyModel(QObject *parent) : QAbstractProxyModel(parent)
{
}

GridProxyModel::~GridProxyModel()
{
    m_running.cancel();
}

void GridProxyModel::setSourceModel(QAbstractItemModel *model)
{
    beginResetModel();
    for (const QMetaObject::Connection &connection : std::as_const(m_sourceConnections))
        disconnect(connection);
    m_sourceConnections.clear();
    QAbstractProxyModel::setSourceModel(model);
    if (model) {
        const auto asReset = [this, model](auto aboutToChange, auto changed) {
            m_sourceConnections.append(connect(model, aboutToChange, this, &GridProxyModel::sourceAboutToBeReset));
            m_sourceConnections.append(connect(model, changed, this, &GridProxyModel::sourceReset));
        };
        // The data source only ever resets. Any other change of shape is
        // taken for a reset too: simple, and never wrong.
        asReset(&QAbstractItemModel::modelAboutToBeReset, &QAbstractItemModel::modelReset);
        asReset(&QAbstractItemModel::rowsAboutToBeInserted, &QAbstractItemModel::rowsInserted);
        asReset(&QAbstractItemModel::rowsAboutToBeRemoved, &QAbstractItemModel::rowsRemoved);
        asReset(&QAbstractItemModel::rowsAboutToBeMoved, &QAbstractItemModel::rowsMoved);
        asReset(&QAbstractItemModel::columnsAboutToBeInserted, &QAbstractItemModel::columnsInserted);
        asReset(&QAbstractItemModel::columnsAboutToBeRemoved, &QAbstractItemModel::columnsRemoved);
        asReset(&QAbstractItemModel::columnsAboutToBeMoved, &QAbstractItemModel::columnsMoved);
        asReset(&QAbstractItemModel::layoutAboutToBeChanged, &QAbstractItemModel::layoutChanged);
        m_sourceConnections.append(
            connect(model, &QAbstractItemModel::dataChanged, this, &GridProxyModel::forwardDataChanged));
        m_sourceConnections.append(
            connect(model, &QAbstractItemModel::headerDataChanged, this, &GridProxyModel::forwardHeaderDataChanged));
        // The base has let go of the source by now; the views learn it here.
        m_sourceConnections.append(connect(model, &QObject::destroyed, this, [this] {
            sourceAboutToBeReset();
            sourceReset();
        }));
    }
    takeSourceRows();
    endResetModel();
}

void GridProxyModel::setFilterText(const QString &text)
{
    if (text == m_filterText)
        return;
    m_filterText = text;
    if (std::optional<Arrangement> done = arrangeOrStart(Activity::Filtering))
        adoptArrangement(std::move(*done));
}

void GridProxyModel::sort(int column, Qt::SortOrder order)
{
    m_sortColumn = std::max(column, -1);
    m_sortOrder = order;
    if (std::optional<Arrangement> done = arrangeOrStart(Activity::Sorting))
        adoptArrangement(std::move(*done));
}

QModelIndex GridProxyModel::index(int row, int column, const QModelIndex &parent) const
{
    return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
}

QModelIndex GridProxyModel::parent(const QModelIndex &) const
{
    return {};
}

int GridProxyModel::rowCount(const QModelIndex &parent) const
{
    const QAbstractItemModel *source = sourceModel();
    if (parent.isValid() || !source)
        return 0;
    return m_mapping ? int(m_mapping->resultRows.size()) : source->rowCount();
}

int GridProxyModel::columnCount(const QModelIndex &parent) const
{
    const QAbstractItemModel *source = sourceModel();
    return parent.isValid() || !source ? 0 : source->columnCount();
}

// The base asks the source, which knows nothing of the rows the filter hides.
bool GridProxyModel::hasChildren(const QModelIndex &parent) const
{
    return QAbstractItemModel::hasChildren(parent);
}

QModelIndex GridProxyModel::mapToSource(const QModelIndex &proxyIndex) const
{
    const QAbstractItemModel *source = sourceModel();
    if (!proxyIndex.isValid() || !source)
        return {};
    return source->index(sourceRow(proxyIndex.row()), proxyIndex.column());
}

QModelIndex GridProxyModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    const int row = proxyRow(sourceIndex.row());
    return row < 0 ? QModelIndex() : createIndex(row, sourceIndex.column());
}

// While the rows of a reset are awaited, no source row is shown.
int GridProxyModel::proxyRow(int sourceRow) const
{
    if (!m_mapping)
        return sourceRow;
    return std::size_t(sourceRow) < m_mapping->shownRows.size() ? m_mapping->shownRows[std::size_t(sourceRow)] : -1;
}

std::pair<int, int> GridProxyModel::proxySpan(int first, int last) const
{
    int spanFirst = std::numeric_limits<int>::max();
    int spanLast = -1;
    for (int row = first; row <= last; ++row) {
        const int shown = proxyRow(row);
        if (shown >= 0) {
            spanFirst = std::min(spanFirst, shown);
            spanLast = std::max(spanLast, shown);
        }
    }
    return {spanFirst, spanLast};
}

// While the source resets its rows may be gone: the proxy passes through
// until they are back, then sorts and filters them again.
void GridProxyModel::sourceAboutToBeReset()
{
    beginResetModel();
    m_mapping.reset();
    m_result.reset();
}

void GridProxyModel::sourceReset()
{
    takeSourceRows();
    endResetModel();
}

void GridProxyModel::takeSourceRows()
{
    const QAbstractItemModel *source = sourceModel();
    m_result = source && source->columnCount() > 0
                   ? source->headerData(0, Qt::Horizontal, TDataSource::ResultRole).value<std::shared_ptr<const QueryResult>>()
                   : nullptr;
    m_keys = {};
    m_awaitingRows = false;
    std::optional<Arrangement> done =
        arrangeOrStart(m_filterText.isEmpty() ? Activity::Sorting : Activity::Filtering);
    if (done) {
        m_keys = std::move(done->keys);
        m_mapping = std::move(done->mapping);
    } else {
        m_mapping = std::make_shared<const RowMapping>();
        m_awaitingRows = true;
    }
}

std::optional<Arrangement> GridProxyModel::arrangeOrStart(Activity activity)
{
    const quint64 request = ++m_request;
    m_running.cancel();
    const bool sorted = m_result && m_sortColumn >= 0 && m_sortColumn < int(m_result->columns.size());
    const bool filtered = m_result && !m_filterText.isEmpty();
    if (!sorted && !filtered) {
        setActivity(Activity::Idle);
        return Arrangement{nullptr, m_keys};
    }
    QAbstractItemModel *source = sourceModel();
    const bool numbers = sorted && source->rowCount() > 0
                         && source->index(0, m_sortColumn).data(TDataSource::NumberRole).toBool();
    ArrangeRequest job{m_result, sorted ? m_sortColumn : -1, m_sortOrder, numbers, m_filterText, m_keys};
    if (m_result->rowCount() <= rowsArrangedAtOnce) {
        setActivity(Activity::Idle);
        return arrange(std::move(job), [] { return false; });
    }
    setActivity(activity);
    m_running = runOffThread<Arrangement>(
        this,
        [job](QPromise<Arrangement> &promise) { return arrange(job, [&promise] { return promise.isCanceled(); }); },
        [this, request](Arrangement arrangement) {
            if (request == m_request)
                adoptArrangement(std::move(arrangement));
        });
    return std::nullopt;
}

void GridProxyModel::adoptArrangement(Arrangement arrangement)
{
    setActivity(Activity::Idle);
    m_keys = std::move(arrangement.keys);
    if (m_awaitingRows) {
        beginResetModel();
        m_mapping = std::move(arrangement.mapping);
        m_awaitingRows = false;
        endResetModel();
    } else {
        relayout(std::move(arrangement.mapping));
    }
}

// A changed cell keeps its row's place until the next sort, filter or reset.
void GridProxyModel::forwardDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                        const QList<int> &roles)
{
    const auto [first, last] = proxySpan(topLeft.row(), bottomRight.row());
    if (first <= last)
        emit dataChanged(index(first, topLeft.column()), index(last, bottomRight.column()), roles);
}

void GridProxyModel::forwardHeaderDataChanged(Qt::Orientation orientation, int first, int last)
{
    if (orientation == Qt::Vertical)
        std::tie(first, last) = proxySpan(first, last);
    if (first <= last)
        emit headerDataChanged(orientation, first, last);
}

// A layout change, not a reset, so the current cell and the selection follow
// their rows; those the filter hides become invalid. Only rows move or go, so
// the vertical-sort hint spares the column titles. The views read the new
// row count on layoutChanged.
void GridProxyModel::relayout(std::shared_ptr<const RowMapping> mapping)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> sourceRows;
    sourceRows.reserve(before.size());
    for (const QModelIndex &index : before)
        sourceRows.push_back(sourceRow(index.row()));

    m_mapping = std::move(mapping);

    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const int row = proxyRow(sourceRows[i]);
        after.append(row < 0 ? QModelIndex() : createIndex(row, before[i].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void GridProxyModel::setActivity(Activity activity)
{
    if (activity == m_activity)
        return;
    m_activity = activity;
    emit activityChanged(activity);
}
