#include "GridProxyModel.h"

#include "DecimalText.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <utility>

GridProxyModel::GridProxyModel(QObject *parent) : QAbstractProxyModel(parent)
{
}

void GridProxyModel::setSourceModel(QAbstractItemModel *model)
{
    beginResetModel();
    for (const QMetaObject::Connection &connection : std::as_const(m_sourceConnections))
        disconnect(connection);
    m_sourceConnections.clear();
    m_mapping.reset();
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
    applySortAndFilter();
    endResetModel();
}

void GridProxyModel::setFilterText(const QString &text)
{
    m_filterText = text;
    relayout();
}

void GridProxyModel::sort(int column, Qt::SortOrder order)
{
    m_sortColumn = std::max(column, -1);
    m_sortOrder = order;
    relayout();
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
    return m_mapping ? int(m_mapping->sourceRows.size()) : source->rowCount();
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
}

void GridProxyModel::sourceReset()
{
    applySortAndFilter();
    endResetModel();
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
void GridProxyModel::relayout()
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> sourceRows;
    sourceRows.reserve(before.size());
    for (const QModelIndex &index : before)
        sourceRows.push_back(sourceRow(index.row()));

    applySortAndFilter();

    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const int row = proxyRow(sourceRows[i]);
        after.append(row < 0 ? QModelIndex() : createIndex(row, before[i].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void GridProxyModel::applySortAndFilter()
{
    m_mapping.reset();
    const QAbstractItemModel *source = sourceModel();
    const bool sorted = source && m_sortColumn >= 0 && m_sortColumn < source->columnCount();
    const bool filtered = source && !m_filterText.isEmpty();
    if (!sorted && !filtered)
        return;

    Mapping mapping;
    const int rows = source->rowCount();
    if (filtered) {
        for (int row = 0; row < rows; ++row) {
            if (holdsFilterText(row))
                mapping.sourceRows.push_back(row);
        }
    } else {
        mapping.sourceRows.resize(rows);
        std::iota(mapping.sourceRows.begin(), mapping.sourceRows.end(), 0);
    }
    if (sorted)
        sortRows(mapping.sourceRows);
    mapping.proxyRows.assign(rows, -1);
    for (int row = 0; row < int(mapping.sourceRows.size()); ++row)
        mapping.proxyRows[mapping.sourceRows[row]] = row;
    m_mapping = std::move(mapping);
}

bool GridProxyModel::holdsFilterText(int sourceRow) const
{
    const QAbstractItemModel *source = sourceModel();
    const int columns = source->columnCount();
    for (int column = 0; column < columns; ++column) {
        if (source->index(sourceRow, column).data().toString().contains(m_filterText, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Each row's cell is read once, then only the texts are compared: asking the
// source on every comparison made a sort of 100,000 rows take a third of a second.
void GridProxyModel::sortRows(std::vector<int> &rows) const
{
    const QAbstractItemModel *source = sourceModel();
    std::vector<QString> keys(source->rowCount());
    std::vector<int> nulls;
    std::size_t valued = 0;
    for (const int row : rows) {
        const QVariant value = source->index(row, m_sortColumn).data();
        if (value.isValid()) {
            keys[row] = value.toString();
            rows[valued++] = row;
        } else {
            nulls.push_back(row);
        }
    }
    rows.resize(valued);

    if (!rows.empty()) {
        // The source aligns a whole column alike: numbers right.
        const bool numbers = source->index(rows.front(), m_sortColumn)
                                 .data(Qt::TextAlignmentRole)
                                 .value<Qt::Alignment>()
                                 .testFlag(Qt::AlignRight);
        const bool descending = m_sortOrder == Qt::DescendingOrder;
        // Swapping the operands, rather than reversing the result, keeps equal
        // cells in the source's order both ways.
        std::stable_sort(rows.begin(), rows.end(), [&](int left, int right) {
            if (descending)
                std::swap(left, right);
            return numbers ? compareDecimalText(keys[left], keys[right]) < 0
                           : QString::compare(keys[left], keys[right], Qt::CaseInsensitive) < 0;
        });
    }
    rows.insert(rows.end(), nulls.begin(), nulls.end());
}
