// A table model for grid and proxy tests: given titles and rows of cells (an
// invalid QVariant for NULL), with chosen columns marked as numbers (and
// right-aligned), offering its rows whole as the data source does
// (TDataSource's roles). setRows()
// replaces everything within one model reset, as a query run again does.
#pragma once

#include "QueryResult.h"
#include "TDataSource.h"

#include <QAbstractTableModel>
#include <QSet>
#include <QStringList>
#include <memory>

class TableModel : public QAbstractTableModel
{
public:
    void setRows(const QStringList &titles, const QList<QVariantList> &rows, const QSet<int> &numberColumns = {})
    {
        beginResetModel();
        m_titles = titles;
        m_numberColumns = numberColumns;
        auto result = std::make_shared<QueryResult>();
        for (const QString &title : titles) {
            result->fields.append(Field{title});
            result->columns.emplace_back();
        }
        for (const QVariantList &row : rows) {
            for (qsizetype column = 0; column < row.size(); ++column) {
                if (row[column].isValid())
                    result->columns[std::size_t(column)].append(row[column].toString().toUtf8());
                else
                    result->columns[std::size_t(column)].appendNull();
            }
        }
        m_result = std::move(result);
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_result->rowCount());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_titles.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole) {
            const QString text = m_result->columns[std::size_t(index.column())].text(std::size_t(index.row()));
            return text.isNull() ? QVariant() : QVariant(text);
        }
        if (role == TDataSource::NumberRole)
            return m_numberColumns.contains(index.column());
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(
                (m_numberColumns.contains(index.column()) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal)
            return {};
        if (role == TDataSource::ResultRole)
            return QVariant::fromValue(m_result);
        return role == Qt::DisplayRole ? QVariant(m_titles.value(section)) : QVariant();
    }

private:
    QStringList m_titles;
    QSet<int> m_numberColumns;
    std::shared_ptr<const QueryResult> m_result = std::make_shared<const QueryResult>();
};
