// Column widths for a grid from a bounded sample of its rows, so fitting
// costs the same for a thousand rows as for a million.
#pragma once

#include <vector>

class QAbstractItemModel;
class QTableView;

// For every column of `model`: the widest of its title (as `grid`'s header
// would size it) and its sampled cells' texts in `grid`'s font with the
// item margins and grid line, at most 300 px. The sample is the first 100
// rows, which show first, and 100 more spread evenly to the last row.
std::vector<int> fittedColumnWidths(const QAbstractItemModel &model, const QTableView &grid);
