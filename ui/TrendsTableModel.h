// The Tendencias window's table: per tablespace of the chosen range, the used
// space now, the growth per day, the days until full (red under 30, amber
// under 90, "—" when not growing) and the last sample's time. The first
// column's check says whether the charts draw it. One model, reset with each
// range read. Threads: the window's only.
#pragma once

#include "TrendView.h"

#include <QAbstractTableModel>
#include <QSet>
#include <QStringList>

class TrendsTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Name, Used, Growth, DaysToFull, LastSample, ColumnCount };
    static constexpr int redUnderDays = 30;
    static constexpr int amberUnderDays = 90;

    using QAbstractTableModel::QAbstractTableModel;

    // Checks the tablespaces of `chosen` that are there; with none chosen,
    // keeps the checks of those still there; with none checked yet, checks
    // the `firstChecked` most urgent. One reset; checksChanged() is not sent.
    void setTrends(std::vector<TablespaceTrend> trends, const QStringList &chosen, int firstChecked);
    const std::vector<TablespaceTrend> &trends() const { return m_trends; }
    bool isChecked(int row) const { return m_checked.contains(m_trends[std::size_t(row)].name); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

signals:
    void checksChanged();

private:
    std::vector<TablespaceTrend> m_trends;
    QSet<QString> m_checked;
};
