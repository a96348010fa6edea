// What one run of a statement produced: its fields and every row's cells.
#pragma once

#include "Field.h"

#include <QList>
#include <QString>

struct QueryResult
{
    QList<Field> fields;
    QList<QString> cells; // row-major, fields.size() per row; a null QString for NULL

    qsizetype rowCount() const { return fields.isEmpty() ? 0 : cells.size() / fields.size(); }
};
