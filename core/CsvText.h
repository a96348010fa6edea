// Tables as CSV after RFC 4180: fields separated by commas, records ended by
// CR LF, a field holding a comma, a double quote, CR or LF enclosed in double
// quotes with its quotes doubled; UTF-8 without a byte-order mark.
#pragma once

#include <QByteArray>
#include <QStringList>

class QAbstractItemModel;

// One record, CR LF included. A null QString (SQL NULL) is an empty field.
QByteArray csvRecord(const QStringList &fields);

// The model's column titles, then its rows in the model's order, each cell's
// display text as it is (numbers exactly as the server sent them).
QByteArray csvTable(const QAbstractItemModel &model);

// Writes csvTable(model) to `path` through a QSaveFile: the file is replaced
// whole or not at all. Throws Failure naming the file and the reason.
void saveCsvFile(const QAbstractItemModel &model, const QString &path);
