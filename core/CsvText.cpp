#include "CsvText.h"

#include "Failure.h"

#include <QAbstractItemModel>
#include <QSaveFile>

namespace {

QByteArray csvField(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    if (!bytes.contains(',') && !bytes.contains('"') && !bytes.contains('\r') && !bytes.contains('\n'))
        return bytes;
    bytes.replace('"', "\"\"");
    return '"' + bytes + '"';
}

[[noreturn]] void failToSave(const QString &path, const QString &reason)
{
    throw Failure(QStringLiteral("Cannot save %1: %2").arg(path, reason).toStdString());
}

} // namespace

QByteArray csvRecord(const QStringList &fields)
{
    QByteArray record;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            record += ',';
        record += csvField(fields[i]);
    }
    return record + "\r\n";
}

QByteArray csvTable(const QAbstractItemModel &model)
{
    const int columns = model.columnCount();
    QStringList fields;
    fields.reserve(columns);
    for (int column = 0; column < columns; ++column)
        fields.append(model.headerData(column, Qt::Horizontal).toString());
    QByteArray table = csvRecord(fields);
    for (int row = 0; row < model.rowCount(); ++row) {
        fields.clear();
        for (int column = 0; column < columns; ++column)
            fields.append(model.index(row, column).data().toString());
        table += csvRecord(fields);
    }
    return table;
}

void saveCsvFile(const QAbstractItemModel &model, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        failToSave(path, file.errorString());
    const QByteArray table = csvTable(model);
    if (file.write(table) != table.size() || !file.commit())
        failToSave(path, file.errorString());
}
