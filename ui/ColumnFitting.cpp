#include "ColumnFitting.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QSet>
#include <QStyle>
#include <QTableView>
#include <algorithm>

namespace {

// A long text (a file name, a program) should not push every other column
// out of sight; the user can still drag the column wider.
constexpr int widestFittedColumn = 300;
constexpr int leadingRows = 100;
constexpr int spreadRows = 100;

std::vector<int> sampledRows(int rowCount)
{
    std::vector<int> rows;
    for (int row = 0; row < std::min(rowCount, leadingRows); ++row)
        rows.push_back(row);
    const int rest = rowCount - leadingRows;
    if (rest <= 0)
        return rows;
    const int picks = std::min(rest, spreadRows);
    for (int pick = 1; pick <= picks; ++pick)
        rows.push_back(leadingRows - 1 + int(qint64(rest) * pick / picks));
    return rows;
}

} // namespace

std::vector<int> fittedColumnWidths(const QAbstractItemModel &model, const QTableView &grid)
{
    // What QStyledItemDelegate adds around a plain text, and the grid line;
    // the delegate lays text out in fractional widths, which round up by up
    // to a pixel on each side (on X11 a fitted "READ ONLY" was elided).
    const int textMargin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    constexpr int layoutRounding = 2;
    const int padding = 2 * textMargin + (grid.showGrid() ? 1 : 0) + layoutRounding;
    const QFontMetrics metrics = grid.fontMetrics();
    const QHeaderView *header = grid.horizontalHeader();
    const std::vector<int> rows = sampledRows(model.rowCount());

    std::vector<int> widths(std::size_t(std::max(model.columnCount(), 0)));
    for (std::size_t column = 0; column < widths.size(); ++column) {
        int widest = header->isHidden() ? 0 : header->sectionSizeHint(int(column));
        // Shaping a text costs far more than hashing it, and columns repeat
        // their values (a status, a user): each text is measured once.
        QSet<QString> measured;
        for (int row : rows) {
            const QString text = model.index(row, int(column)).data().toString();
            if (measured.contains(text))
                continue;
            measured.insert(text);
            widest = std::max(widest, metrics.horizontalAdvance(text) + padding);
            if (widest >= widestFittedColumn)
                break;
        }
        widths[column] = std::min(widest, widestFittedColumn);
    }
    return widths;
}
