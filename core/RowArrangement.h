// Sorting and filtering a result's rows, the slow part of what a grid does
// at a million rows, as plain work on immutable inputs so that it can run on
// a worker thread while the window stays live. What a cell is compared as is
// prepared once per result and column (texts case-folded, numbers parsed)
// and handed back, so a later sort or keystroke on the same rows reuses it.
// Threads: any.
#pragma once

#include "Decimal.h"
#include "ShownRows.h"

#include <QString>
#include <QStringView>
#include <functional>
#include <memory>
#include <vector>

// Polled now and then; true asks the work to stop early (its result is then of no use).
using Cancelled = std::function<bool()>;

// One column's texts case-folded, back to back, with where each row starts.
class FoldedColumn
{
public:
    FoldedColumn(const ResultColumn &column, const Cancelled &cancelled);

    QStringView cell(std::size_t row) const
    {
        return QStringView(m_text).mid(m_starts[row], m_starts[row + 1] - m_starts[row]);
    }
    // Sets holds[row] for each row whose text contains `folded` (already case-folded).
    void markRowsHolding(QStringView folded, std::vector<char> &holds, const Cancelled &cancelled) const;

private:
    QString m_text;
    std::vector<std::uint32_t> m_starts; // one per row and one past the last
};

// What a result's columns are compared as, each made on first need.
struct ResultKeys
{
    std::vector<std::shared_ptr<const FoldedColumn>> folded;
    std::vector<std::shared_ptr<const std::vector<NumberKey>>> numbers;
};

struct ArrangeRequest
{
    std::shared_ptr<const QueryResult> result; // not null
    int sortColumn = -1;                       // below 0: the result's order
    Qt::SortOrder order = Qt::AscendingOrder;
    bool numbers = false; // the sort column holds numbers
    QString filter;       // empty: every row
    ResultKeys keys;      // made earlier for this result, or empty
};

struct Arrangement
{
    std::shared_ptr<const RowMapping> mapping; // null: every row in the result's order
    ResultKeys keys;                           // the request's, and any made for it
};

// The rows holding the filter text in any column, whatever its case, ordered
// by the sort column: numbers by exact value, texts case-insensitively, NULL
// last whichever the direction, equal cells in the result's order.
Arrangement arrange(ArrangeRequest request, const Cancelled &cancelled);
