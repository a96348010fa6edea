/*
 * Turns selected grid rectangles into clipboard text. The union of selected columns sets each
 * line's fields, and the merged row spans set the lines. A cell outside every rectangle stays
 * empty, so columns line up across ragged selections.
 */
#include "SelectionText.h"

#include <QStringList>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

void appendField(QString &line, const QString &text)
{
    // Plain text goes in as it is; otherwise it is quoted, so a"b becomes "a""b".
    if (!text.contains(u'\t') && !text.contains(u'\r') && !text.contains(u'\n') && !text.contains(u'"')) {
        line += text;
        return;
    }
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    line += u'"' + quoted + u'"';
}

// The rows of the blocks as sorted spans that neither overlap nor touch.
std::vector<std::pair<int, int>> rowSpans(const QList<QRect> &blocks)
{
    std::vector<std::pair<int, int>> spans;
    for (const QRect &block : blocks)
        spans.emplace_back(block.top(), block.bottom());
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<int, int>> merged;
    for (const auto &span : spans) {
        // Overlapping or adjacent spans join: {2,4} and {5,7} become {2,7}, and {2,6} with {4,5}
        // stays {2,6}, so no row is written twice.
        if (!merged.empty() && span.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, span.second);
        else
            merged.push_back(span);
    }
    return merged;
}

} // namespace

QString selectionText(const ShownRows &rows, const QList<QRect> &blocks, bool withTitles)
{
    if (blocks.isEmpty() || !rows.result)
        return {};
    std::vector<int> columns;
    for (const QRect &block : blocks) {
        for (int column = block.left(); column <= block.right(); ++column)
            columns.push_back(column);
    }
    std::sort(columns.begin(), columns.end());
    // A column held by several blocks appears once, in ascending order.
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    const auto spans = rowSpans(blocks);
    const auto selected = [&](int row, int column) {
        return std::any_of(blocks.cbegin(), blocks.cend(),
                           [&](const QRect &block) { return block.contains(column, row); });
    };

    // Room for the whole text at once, from the share of the rows' bytes:
    // growing a hundred megabytes step by step costs far more.
    qsizetype lines = 0;
    for (const auto &[top, bottom] : spans)
        lines += bottom - top + 1;
    double cells = 0;
    for (const int column : columns)
        cells += double(rows.result->columns[std::size_t(column)].textBytes());
    const qsizetype allRows = std::max<qsizetype>(rows.result->rowCount(), 1);
    QString text;
    // Example: columns of 1,000,000 bytes over 1,000 rows, with 10 lines and 3 columns, reserve
    // 10,000 + 40 = 10,040 units; the second term covers the tabs and line breaks.
    text.reserve(qsizetype(cells * double(lines) / double(allRows)) + lines * qsizetype(columns.size() + 1));
    if (withTitles) {
        const QStringList titles = rows.titles();
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i > 0)
                text += u'\t';
            appendField(text, titles.value(columns[i]));
        }
    }
    // With titles, the title line is already written, so every data line needs a leading '\n'.
    bool firstLine = !withTitles;
    for (const auto &[top, bottom] : spans) {
        for (int row = top; row <= bottom; ++row) {
            if (!firstLine)
                text += u'\n';
            firstLine = false;
            for (std::size_t i = 0; i < columns.size(); ++i) {
                if (i > 0)
                    text += u'\t';
                // Checked per cell against every block, so a gap inside a line stays empty but
                // keeps its tab.
                if (selected(row, columns[i]))
                    appendField(text, rows.text(row, columns[i]));
            }
        }
    }
    return text;
}
