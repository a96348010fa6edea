// Tables as CSV after RFC 4180: fields separated by commas, records ended by
// CR LF, a field holding a comma, a double quote, CR or LF enclosed in double
// quotes with its quotes doubled; UTF-8 without a byte-order mark.
// Threads: any; the rows come frozen.
#pragma once

#include "ShownRows.h"

#include <QByteArray>
#include <QStringList>

// One record, CR LF included. A null QString (SQL NULL) is an empty field.
QByteArray csvRecord(const QStringList &fields);

// The column titles, then the rows in the order shown, each cell's text as
// the server sent it (numbers exactly so), NULL empty.
QByteArray csvTable(const ShownRows &rows);

// Writes csvTable(rows) to `path` through a QSaveFile, a block at a time (a
// million rows never stand whole in memory): the file is replaced whole or
// not at all. Throws Failure naming the file and the reason.
void saveCsvFile(const ShownRows &rows, const QString &path);
