// The model keeps no copy of the rows: it reads the query's cells, and the
// query's change signals bracket every replacement with a model reset.
#include "TDataSource.h"

#include "TZReadOnlyQuery.h"

TDataSource::TDataSource(QObject *parent) : QAbstractTableModel(parent) {}

void TDataSource::setDataSet(TZReadOnlyQuery *query)
{
    // Setting the same query again would reset every view for nothing.
    if (query == m_dataSet)
        return;
    beginResetModel();
    // The old query's connections go before the pointer changes, so its signals can no longer
    // reset this model; disconnecting a connection that was never made does nothing.
    disconnect(m_aboutToChange);
    disconnect(m_changed);
    disconnect(m_destroyed);
    m_dataSet = query;
    if (query) {
        // Each adoptResult() or close() of the query is thus exactly one model reset.
        m_aboutToChange = connect(query, &TZReadOnlyQuery::aboutToChange, this, &TDataSource::beginResetModel);
        m_changed = connect(query, &TZReadOnlyQuery::changed, this, &TDataSource::endResetModel);
        // The rows vanish with the query; views must hear of it.
        m_destroyed = connect(query, &QObject::destroyed, this, [this] {
            // An empty reset tells views the rows are gone; m_dataSet is a QPointer, so it does
            // not dangle afterwards.
            beginResetModel();
            endResetModel();
        });
    }
    endResetModel();
}

int TDataSource::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_dataSet ? 0 : int(m_dataSet->rowCount());
}

int TDataSource::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_dataSet ? 0 : int(m_dataSet->fields().size());
}

QVariant TDataSource::data(const QModelIndex &index, int role) const
{
    // This also guards m_dataSet: without a query rowCount() is 0, so no index passes.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        const QString text = m_dataSet->value(index.row(), index.column());
        // A null text (SQL NULL) becomes an invalid QVariant, so NULL stays distinct from an empty
        // string.
        return text.isNull() ? QVariant() : QVariant(text);
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(
            Qt::Alignment((holdsNumbers(index.column()) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    case NumberRole:
        return holdsNumbers(index.column());
    default:
        return {};
    }
}

bool TDataSource::holdsNumbers(int column) const
{
    return m_dataSet->fields().at(column).kind == Field::Kind::Number;
}

// The vertical header is the row indicator column: it carries no text.
QVariant TDataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole && role != ResultRole)
        return {};
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    if (!m_dataSet || section < 0 || section >= m_dataSet->fields().size())
        return {};
    // Every valid section returns the same shared result.
    if (role == ResultRole)
        return QVariant::fromValue(m_dataSet->result());
    return m_dataSet->fields().at(section).name;
}

Qt::ItemFlags TDataSource::flags(const QModelIndex &index) const
{
    // No ItemIsEditable, whatever autoEdit() says.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
