// The rows a grid shows, frozen: the query's result and which of its rows
// are shown in which order. Immutable once made, so a worker thread may read
// it (to copy, to write CSV) while the window shows newer rows.
// Threads: any.
#pragma once

#include "QueryResult.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// Shown rows to result rows and back, as a sort or filter leaves them.
struct RowMapping
{
    std::vector<int> resultRows; // by shown row
    std::vector<int> shownRows;  // by result row; -1 where filtered out

    // Fills shownRows from resultRows, for `rowCount` result rows.
    void linkBack(int rowCount);
};

struct ShownRows
{
    std::shared_ptr<const QueryResult> result; // null: nothing shown
    std::shared_ptr<const RowMapping> mapping; // null: every row in the result's order

    int count() const;
    int resultRow(int shownRow) const { return mapping ? mapping->resultRows[std::size_t(shownRow)] : shownRow; }
    int columnCount() const { return result ? int(result->columns.size()) : 0; }
    // A null QString for NULL.
    QString text(int shownRow, int column) const;
    QStringList titles() const;
};
