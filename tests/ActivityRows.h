// A small table of sessions in the shape of the activity window's sessions
// statement, for the tests of its snapshot and of the tree built from it.
#pragma once

#include "ActivitySnapshot.h"
#include "QueryResult.h"

#include <QList>
#include <optional>

struct SessionRow
{
    int sid;
    std::optional<int> blocker;
    bool background = false;
};

// The sessions statement's fifteen columns; those the snapshot ignores hold NULL.
inline QueryResult sessions(const QList<SessionRow> &rows)
{
    QueryResult result;
    for (int column = 0; column < 15; ++column) {
        Field field;
        field.name = QStringLiteral("C%1").arg(column);
        result.fields.append(field);
    }
    result.columns.resize(15);
    for (const SessionRow &row : rows) {
        for (int column = 0; column < 15; ++column) {
            ResultColumn &cells = result.columns[std::size_t(column)];
            if (column == ActivitySnapshot::Sid)
                cells.append(QByteArray::number(row.sid));
            else if (column == ActivitySnapshot::Serial)
                cells.append(QByteArray::number(row.sid * 10));
            else if (column == ActivitySnapshot::BlockingSession && row.blocker)
                cells.append(QByteArray::number(*row.blocker));
            else if (column == 14)
                cells.append(row.background ? "BACKGROUND" : "USER");
            else
                cells.appendNull();
        }
    }
    return result;
}

