/*
 * Builds the shown order of a result's rows: arrange keeps the rows whose case-folded text in any
 * column holds the filter, then sorts by one column's folded text or parsed numbers. Both kinds of
 * key are cached in ResultKeys, so later requests on the same result skip that work. Folded text
 * is one string per column with row offsets, so a filter is one substring scan per column rather
 * than one per cell. Long loops poll the cancel flag now and then and stop early, leaving partial
 * output the caller must discard.
 */
#include "RowArrangement.h"

#include <QStringDecoder>
#include <QStringMatcher>
#include <algorithm>
#include <numeric>

namespace {

// How many rows pass between two looks at the cancel flag.
constexpr std::size_t rowsBetweenChecks = 16384;

// True at row 0 and every 16384th row after it (0, 16384, 32768…) only when cancellation is asked,
// so the flag is polled once per block instead of once per row.
bool checkpoint(std::size_t row, const Cancelled &cancelled)
{
    return row % rowsBetweenChecks == 0 && cancelled();
}

// Simple case folding, code point by code point, as QString's case-insensitive
// comparisons fold: the length never changes, so the row starts stay valid.
void foldCase(QChar *begin, QChar *end)
{
    for (QChar *at = begin; at != end; ++at) {
        // A valid surrogate pair folds as one code point; a lone surrogate is folded on its own.
        if (at->isHighSurrogate() && at + 1 != end && at[1].isLowSurrogate()) {
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(at[0], at[1]));
            at[0] = QChar::highSurrogate(folded);
            at[1] = QChar::lowSurrogate(folded);
            ++at;
        } else {
            *at = at->toCaseFolded();
        }
    }
}

QString folded(QString text)
{
    foldCase(text.data(), text.data() + text.size());
    return text;
}

} // namespace

// UTF-8 never takes fewer bytes than UTF-16 takes code units, so the text is
// decoded into room as long as the column's bytes, then trimmed.
FoldedColumn::FoldedColumn(const ResultColumn &column, const Cancelled &cancelled)
{
    const std::size_t rows = column.rowCount();
    // Sized in UTF-16 units to the byte count: "ñ" takes 2 bytes and 1 unit, and a 4-byte
    // character takes 2 units, so decoding never overruns the room.
    m_text.resize(qsizetype(column.textBytes()));
    m_starts.reserve(rows + 1);
    // Stateless: no partial sequence carries over from one row's bytes into the next row.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QChar *const begin = m_text.data();
    QChar *end = begin;
    for (std::size_t row = 0; row < rows; ++row) {
        // Cancelled here, the column stays half built; callers check cancelled() and drop the
        // work.
        if (checkpoint(row, cancelled))
            return;
        m_starts.push_back(std::uint32_t(end - begin));
        end = decoder.appendToBuffer(end, column.bytes(row));
    }
    // The closing offset lets cell() treat the last row like any other, each row ending where the
    // next entry starts.
    m_starts.push_back(std::uint32_t(end - begin));
    // Folding keeps every length, so the offsets already pushed stay right.
    foldCase(begin, end);
    m_text.truncate(end - begin);
}

void FoldedColumn::markRowsHolding(QStringView folded, std::vector<char> &holds, const Cancelled &cancelled) const
{
    const QStringMatcher matcher(folded.data(), folded.size());
    // The search range leaves out the final offset, so a match maps to the last row starting at or
    // before it, past any empty rows sharing that offset.
    const auto rowEnd = m_starts.end() - 1;
    qsizetype from = 0;
    std::size_t checks = 0;
    for (;;) {
        const qsizetype found = matcher.indexIn(QStringView(m_text), from);
        // Cancellation is polled once every 1024 matches, not on every match.
        if (found < 0 || (++checks % 1024 == 0 && cancelled()))
            return;
        // The row whose text starts at or before the match.
        const auto start = std::upper_bound(m_starts.begin(), rowEnd, std::uint32_t(found)) - 1;
        const std::size_t row = std::size_t(start - m_starts.begin());
        // Example: starts {0,3,7} for "abc" and "defg"; "fg" found at 5 is in row 1 and ends at 7
        // ≤ 7, so it counts; "cd" found at 2 ends at 4 > 3, crossing into row 1.
        if (qsizetype(found + folded.size()) <= qsizetype(start[1])) {
            holds[row] = 1;
            from = start[1]; // the rest of this row adds nothing
        } else {
            from = found + 1; // a match across two cells is none
        }
    }
}

namespace {

std::shared_ptr<const FoldedColumn> foldedColumn(const QueryResult &result, ResultKeys &keys, int column,
                                                 const Cancelled &cancelled)
{
    // Built once per column and kept in the keys, so later filters and sorts on the same result
    // share it.
    auto &made = keys.folded[std::size_t(column)];
    if (!made)
        made = std::make_shared<const FoldedColumn>(result.columns[std::size_t(column)], cancelled);
    return made;
}

std::shared_ptr<const std::vector<NumberKey>> numberKeys(const QueryResult &result, ResultKeys &keys, int column,
                                                         const Cancelled &cancelled)
{
    auto &made = keys.numbers[std::size_t(column)];
    if (!made) {
        const ResultColumn &cells = result.columns[std::size_t(column)];
        auto parsed = std::make_shared<std::vector<NumberKey>>();
        parsed->reserve(cells.rowCount());
        for (std::size_t row = 0; row < cells.rowCount(); ++row) {
            // A cancelled parse stops short, leaving fewer keys than rows.
            if (checkpoint(row, cancelled))
                break;
            parsed->push_back(cells.isNull(row) ? NumberKey() : NumberKey::fromText(cells.text(row)));
        }
        made = std::move(parsed);
    }
    return made;
}

std::vector<int> rowsHolding(const QueryResult &result, ResultKeys &keys, const QString &filter,
                             const Cancelled &cancelled)
{
    // The filter folds exactly as the cells do, so "ABC" finds "abc".
    const QString needle = folded(filter);
    std::vector<char> holds(std::size_t(result.rowCount()), 0);
    for (int column = 0; column < int(result.columns.size()); ++column) {
        const auto texts = foldedColumn(result, keys, column, cancelled);
        // Stops before scanning a column whose folding was cut short.
        if (cancelled())
            break;
        texts->markRowsHolding(needle, holds, cancelled);
    }
    // Collected in ascending row index, so a filter without a sort keeps the result's order.
    std::vector<int> rows;
    for (std::size_t row = 0; row < holds.size(); ++row) {
        if (holds[row])
            rows.push_back(int(row));
    }
    return rows;
}

// Swapping the operands, rather than reversing the result, keeps equal cells
// in the result's order both ways.
template <typename Less>
void sortValued(std::vector<int> &rows, Qt::SortOrder order, Less less)
{
    if (order == Qt::DescendingOrder)
        std::stable_sort(rows.begin(), rows.end(), [&](int left, int right) { return less(right, left); });
    else
        std::stable_sort(rows.begin(), rows.end(), less);
}

void sortRows(const QueryResult &result, ResultKeys &keys, const ArrangeRequest &request, std::vector<int> &rows,
              const Cancelled &cancelled)
{
    const ResultColumn &cells = result.columns[std::size_t(request.sortColumn)];
    // Non-NULL rows come first in their current order; NULL rows follow and are never compared, so
    // they stay last in both directions.
    const auto firstNull = std::stable_partition(rows.begin(), rows.end(),
                                                 [&](int row) { return !cells.isNull(std::size_t(row)); });
    std::vector<int> valued(rows.begin(), firstNull);
    if (request.numbers) {
        const auto parsed = numberKeys(result, keys, request.sortColumn, cancelled);
        // Cancelled, the rows are left partitioned but unsorted.
        if (cancelled())
            return;
        sortValued(valued, request.order, [&](int left, int right) { return (*parsed)[left] < (*parsed)[right]; });
    } else {
        const auto texts = foldedColumn(result, keys, request.sortColumn, cancelled);
        if (cancelled())
            return;
        sortValued(valued, request.order,
                   [&](int left, int right) { return texts->cell(left).compare(texts->cell(right)) < 0; });
    }
    // The sorted values go back over the front; the NULL tail is untouched.
    std::copy(valued.begin(), valued.end(), rows.begin());
}

} // namespace

Arrangement arrange(ArrangeRequest request, const Cancelled &cancelled)
{
    const QueryResult &result = *request.result;
    ResultKeys &keys = request.keys;
    // Gives a fresh, empty key set one cache slot per column.
    keys.folded.resize(result.columns.size());
    keys.numbers.resize(result.columns.size());
    // A sort column out of range counts as no sort.
    const bool sorted = request.sortColumn >= 0 && request.sortColumn < int(result.columns.size());
    if (!sorted && request.filter.isEmpty())
        return {nullptr, std::move(keys)};

    auto mapping = std::make_shared<RowMapping>();
    if (request.filter.isEmpty()) {
        // No filter: the rows start as 0 to rowCount-1 before sorting.
        mapping->resultRows.resize(std::size_t(result.rowCount()));
        std::iota(mapping->resultRows.begin(), mapping->resultRows.end(), 0);
    } else {
        mapping->resultRows = rowsHolding(result, keys, request.filter, cancelled);
    }
    if (sorted)
        sortRows(result, keys, request, mapping->resultRows, cancelled);
    mapping->linkBack(int(result.rowCount()));
    return {std::move(mapping), std::move(keys)};
}
