// Folded samples, packed: the points of one series over one stretch of time
// (a day of hourly points, 24 days of daily ones) in one blob of the history
// file, each point as its time and values less the point before's, in
// variable-length integers. A folded point so costs a few bytes instead of a
// row of the file. Threads: any; plain functions.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <array>
#include <vector>

namespace HistoryPacking {

constexpr int maxValues = 4;

struct Point
{
    qint64 at = 0;
    std::array<qint64, maxValues> values{};
};

// `points` oldest first, of `width` values each; times from `start` on.
QByteArray pack(const std::vector<Point> &points, qint64 start, int width);
// Appends `point` to `bytes` whose last point is `previous` (or, for empty
// bytes, Point{start}): a blob grows by a refresh without being read back.
void append(QByteArray &bytes, const Point &previous, const Point &point, int width);
// What pack() made of them. Throws HistoryFailure (damaged) when `bytes`
// end within a point.
std::vector<Point> unpack(const QByteArray &bytes, qint64 start, int width);
// Of `points`, in any order, the last of each `span`-second bucket, oldest
// first: what folding keeps.
std::vector<Point> lastPerBucket(std::vector<Point> points, qint64 span);

} // namespace HistoryPacking
