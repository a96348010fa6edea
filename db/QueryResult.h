// What one run of a statement produced: its fields and, per field, the
// column of its cells. Threads: made whole on the worker, then handed over
// and never changed; any may read it.
#pragma once

#include "Field.h"
#include "ResultColumn.h"

#include <QList>
#include <vector>

struct QueryResult
{
    QList<Field> fields;
    std::vector<ResultColumn> columns; // one per field

    qsizetype rowCount() const { return columns.empty() ? 0 : qsizetype(columns.front().rowCount()); }
};
