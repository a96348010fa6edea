#include "SelectionText.h"

#include <QItemSelectionModel>
#include <QStringList>
#include <algorithm>

namespace {

QList<int> sortedUnique(QList<int> values)
{
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

} // namespace

QString selectionText(const QItemSelectionModel &selection, bool withTitles)
{
    const QModelIndexList cells = selection.selectedIndexes();
    const QAbstractItemModel *model = selection.model();
    if (cells.isEmpty() || !model)
        return {};
    QList<int> rows;
    QList<int> columns;
    for (const QModelIndex &cell : cells) {
        rows.append(cell.row());
        columns.append(cell.column());
    }
    rows = sortedUnique(rows);
    columns = sortedUnique(columns);

    const bool wholeRows = std::all_of(rows.cbegin(), rows.cend(),
                                       [&](int row) { return selection.isRowSelected(row); });
    QStringList lines;
    QStringList fields;
    if (withTitles || wholeRows) {
        for (int column : columns)
            fields.append(model->headerData(column, Qt::Horizontal).toString());
        lines.append(fields.join(u'\t'));
    }
    for (int row : rows) {
        fields.clear();
        for (int column : columns) {
            const QModelIndex cell = model->index(row, column);
            fields.append(selection.isSelected(cell) ? cell.data().toString() : QString());
        }
        lines.append(fields.join(u'\t'));
    }
    return lines.join(u'\n');
}
