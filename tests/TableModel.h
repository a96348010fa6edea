// A table model for grid and proxy tests: given titles and rows of cells (an invalid
// QVariant for NULL), with chosen columns right-aligned as the data source
// marks numbers. setRows() replaces everything within one model reset, as a
// query run again does.
#pragma once

#include <QAbstractTableModel>
#include <QSet>
#include <QStringList>

class TableModel : public QAbstractTableModel
{
public:
    void setRows(const QStringList &titles, const QList<QVariantList> &rows, const QSet<int> &numberColumns = {})
    {
        beginResetModel();
        m_titles = titles;
        m_rows = rows;
        m_numberColumns = numberColumns;
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_titles.size()); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole)
            return m_rows[index.row()][index.column()];
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(
                (m_numberColumns.contains(index.column()) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
            return {};
        return m_titles.value(section);
    }

private:
    QStringList m_titles;
    QList<QVariantList> m_rows;
    QSet<int> m_numberColumns;
};
