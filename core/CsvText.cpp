/*
 * Writes shown rows as CSV: first a record of titles, then one record per shown row with its cells
 * in column order, each record ending in CR LF. csvTable writes into memory through a QBuffer.
 * saveCsvFile writes through QSaveFile, so the target file is replaced only when commit succeeds.
 * Both paths share writeCsv and the same quoting rule in appendField.
 */
#include "CsvText.h"

#include "Failure.h"
#include "Texts.h"

#include <QBuffer>
#include <QSaveFile>

namespace {

// Cells go from the result's UTF-8 straight into the file's, with no QString between.
void appendField(QByteArray &record, QByteArrayView bytes)
{
    // A field is quoted only when it holds a comma, quote, CR or LF. Inside quotes each quote is
    // doubled, so a"b is written as "a""b".
    if (!bytes.contains(',') && !bytes.contains('"') && !bytes.contains('\r') && !bytes.contains('\n')) {
        record += bytes;
        return;
    }
    record += '"';
    for (const char c : bytes) {
        if (c == '"')
            record += '"';
        record += c;
    }
    record += '"';
}

// Bytes gathered before each write.
constexpr qsizetype writeBlock = 1 << 20;

// False when the device refused a write.
bool writeCsv(const ShownRows &rows, QIODevice &device)
{
    QByteArray block = csvRecord(rows.titles());
    // The extra room past writeBlock leaves space for the record that pushes the block over the
    // limit, before it is flushed.
    block.reserve(writeBlock + 4096);
    const int columns = rows.columnCount();
    for (int row = 0; row < rows.count(); ++row) {
        // Shown rows are mapped to their rows in the result, so a filtered or sorted view writes
        // only what it shows, in its own order.
        const std::size_t resultRow = std::size_t(rows.resultRow(row));
        for (int column = 0; column < columns; ++column) {
            if (column > 0)
                block += ',';
            appendField(block, rows.result->columns[std::size_t(column)].bytes(resultRow));
        }
        block += "\r\n";
        if (block.size() >= writeBlock) {
            if (device.write(block) != block.size())
                return false;
            // Resizing to zero empties the block for the next batch of records.
            block.resize(0);
        }
    }
    // Writes the last partial block. An empty block writes 0 bytes, which still counts as success.
    return device.write(block) == block.size();
}

[[noreturn]] void failToSave(const QString &path, const QString &reason)
{
    throw Failure(Texts::cannotSave(path, reason).toStdString());
}

} // namespace

QByteArray csvRecord(const QStringList &fields)
{
    QByteArray record;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            record += ',';
        appendField(record, fields[i].toUtf8());
    }
    return record + "\r\n";
}

QByteArray csvTable(const ShownRows &rows)
{
    QByteArray table;
    QBuffer buffer(&table);
    buffer.open(QIODevice::WriteOnly);
    writeCsv(rows, buffer);
    return table;
}

void saveCsvFile(const ShownRows &rows, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        failToSave(path, file.errorString());
    // If writing or committing fails, nothing is committed, and QSaveFile leaves any existing file
    // at the path as it was.
    if (!writeCsv(rows, file) || !file.commit())
        failToSave(path, file.errorString());
}
