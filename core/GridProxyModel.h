// What a grid shows of its data source: the rows in the order the user chose
// by clicking a column title, and only those holding the filter text. It runs
// no statement: it orders and hides the rows the source already holds, and
// keeps its sort and filter across the source's resets (a query run again).
// GUI thread only, like its source.
#pragma once

#include <QSortFilterProxyModel>

class GridProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit GridProxyModel(QObject *parent = nullptr);

    // Keeps the rows holding `text` in any column, whatever its case; an
    // empty text keeps every row.
    void setFilterText(const QString &text);

protected:
    // Numbers (cells the source right-aligns, as it does Number fields) by
    // exact decimal value, other texts by Unicode case-insensitively; NULL
    // last whichever the direction.
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};
