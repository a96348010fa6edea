/*
 * Answers a grid's questions about its frozen rows by reading the shared result through the
 * optional mapping: row count, cell text by shown row, and column titles. Without a result it
 * gives zero rows and no titles.
 */
#include "ShownRows.h"

void RowMapping::linkBack(int rowCount)
{
    // Every result row starts as -1 (filtered out), then the listed ones get their shown row:
    // resultRows {2,0} over 3 rows gives shownRows {1,-1,0}.
    shownRows.assign(std::size_t(rowCount), -1);
    for (std::size_t row = 0; row < resultRows.size(); ++row)
        shownRows[std::size_t(resultRows[row])] = int(row);
}

int ShownRows::count() const
{
    if (!result)
        return 0;
    return mapping ? int(mapping->resultRows.size()) : int(result->rowCount());
}

QString ShownRows::text(int shownRow, int column) const
{
    return result->columns[std::size_t(column)].text(std::size_t(resultRow(shownRow)));
}

QStringList ShownRows::titles() const
{
    QStringList names;
    if (result) {
        for (const Field &field : result->fields)
            names.append(field.name);
    }
    return names;
}
