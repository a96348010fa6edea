/*
 * Serves one range read's tablespace trends to a table view, along with the set of checked
 * tablespace names. setTrends replaces every row in a single reset and decides which names stay
 * checked. data formats each column for each role, and setData toggles one name's check and emits
 * checksChanged. Checks are kept by name rather than by row, so they survive a reset that reorders
 * or drops rows.
 */
#include "TrendsTableModel.h"

#include "Texts.h"

#include <QBrush>
#include <QColor>
#include <QDateTime>
#include <QLocale>
#include <cmath>

void TrendsTableModel::setTrends(std::vector<TablespaceTrend> trends, const QStringList &chosen, int firstChecked)
{
    beginResetModel();
    m_trends = std::move(trends);
    QSet<QString> kept;
    for (const TablespaceTrend &trend : m_trends) {
        // When names are chosen, only those count. With none chosen, earlier checks survive for
        // names still among the new rows. For example, checked {A, B} with new rows A and C keeps
        // {A}.
        if (chosen.isEmpty() ? m_checked.contains(trend.name) : chosen.contains(trend.name))
            kept.insert(trend.name);
    }
    if (kept.isEmpty()) {
        // When nothing is kept, the first firstChecked rows in the order of trends are checked:
        // firstChecked 4 over 10 rows checks rows 0 to 3, and 0 checks none.
        for (std::size_t i = 0; i < m_trends.size() && int(i) < firstChecked; ++i)
            kept.insert(m_trends[i].name);
    }
    m_checked = kept;
    endResetModel();
}

int TrendsTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_trends.size());
}

int TrendsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TrendsTableModel::data(const QModelIndex &index, int role) const
{
    // Invalid and child indexes are rejected before m_trends is indexed by row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TablespaceTrend &row = m_trends[std::size_t(index.row())];
    const Trend &trend = row.trend;
    const QLocale locale;
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case Name:
            return row.name;
        case Used:
            return locale.toString(trend.usedMb, 'f', 1);
        case Growth:
            // Never "-0.00": a growth that rounds to nothing is 0.
            return locale.toString(std::abs(trend.growthMbPerDay) < 0.005 ? 0.0 : trend.growthMbPerDay, 'f', 2);
        case DaysToFull:
            // Days to full are rounded down, so 12.9 shows as 12. A trend without a days-to-full
            // value shows Texts::notGrowing().
            return trend.daysToFull ? locale.toString(std::floor(*trend.daysToFull), 'f', 0) : Texts::notGrowing();
        case LastSample:
            // lastSample holds seconds since the epoch and is shown in local time.
            return QDateTime::fromSecsSinceEpoch(trend.lastSample).toString(QStringLiteral("dd/MM/yyyy HH:mm"));
        }
        break;
    case Qt::CheckStateRole:
        if (index.column() == Name)
            return isChecked(index.row()) ? Qt::Checked : Qt::Unchecked;
        break;
    case Qt::ToolTipRole:
        if (index.column() == Name)
            return row.contents;
        break;
    case Qt::TextAlignmentRole:
        if (index.column() != Name)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case Qt::BackgroundRole:
        if (index.column() == DaysToFull && trend.daysToFull) {
            // Under 30 days the cell is red, from 30 to under 90 it is amber, and at 90 or more it
            // has no background: 45.0 days gives amber.
            if (*trend.daysToFull < redUnderDays)
                return QBrush(QColor(0xf4, 0x43, 0x36));
            if (*trend.daysToFull < amberUnderDays)
                return QBrush(QColor(0xff, 0xc1, 0x07));
        }
        break;
    }
    return {};
}

QVariant TrendsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display titles come from Texts::trendTitles, indexed by column. Every other
    // orientation and role falls back to the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return Texts::trendTitles().at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags TrendsTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Only the Name column is checkable, which matches data and setData handling CheckStateRole
    // only there.
    if (index.isValid() && index.column() == Name)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool TrendsTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)
        || index.column() != Name || role != Qt::CheckStateRole)
        return false;
    const QString &name = m_trends[std::size_t(index.row())].name;
    if (value.value<Qt::CheckState>() == Qt::Checked)
        m_checked.insert(name);
    else
        m_checked.remove(name);
    // dataChanged repaints the cell, and checksChanged makes the window redraw the space chart
    // with the new set of names.
    emit dataChanged(index, index, {Qt::CheckStateRole});
    emit checksChanged();
    return true;
}
