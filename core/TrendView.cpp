/*
 * Builds what the trends window draws from a history range. For each tablespace that has points,
 * trendOf gives its trend from every point and runsOf cuts its series at the breaks. chartRuns
 * then thins each run per pixel column, separately for the used, allocated and maximum values. The
 * tablespaces are sorted by urgency, and the session counts are cut and thinned the same way.
 * Every chartRuns call for one series reads the same run starts, so its lines break at the same
 * places.
 */
#include "TrendView.h"

#include <algorithm>
#include <cmath>

namespace {

template <typename Point>
std::vector<std::size_t> runsOf(const std::vector<Point> &points, const std::vector<RunBreak> &breaks)
{
    std::vector<qint64> times, spans;
    times.reserve(points.size());
    spans.reserve(points.size());
    for (const Point &point : points) {
        times.push_back(point.at);
        spans.push_back(point.span);
    }
    std::vector<std::size_t> starts = runStarts(times, spans, breaks);
    // The end index lets each run be read as [starts[run], starts[run + 1]). An empty series gives
    // just {0}, so it has no run.
    starts.push_back(points.size());
    return starts;
}

// Drops the points of a level stretch between its first and its last: a
// maximum that never moved is two points, not a year of them.
QList<QPointF> withoutLevelInsides(const QList<QPointF> &line)
{
    QList<QPointF> kept;
    kept.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        // The first and last points always stay. An inner point goes only when both neighbours
        // share its y: y values 5,5,5,5,7 keep the points at indices 0, 3 and 4.
        const bool inside = i > 0 && i + 1 < line.size() && line[i - 1].y() == line[i].y()
            && line[i + 1].y() == line[i].y();
        if (!inside)
            kept.append(line[i]);
    }
    return kept;
}

// `starts` as runsOf() gives them; `value` reads one point's y.
template <typename Point, typename Value>
ChartRuns chartRuns(const std::vector<Point> &points, const std::vector<std::size_t> &starts, qint64 from,
                    double columnSeconds, Value value)
{
    // From 0 with 60 s columns, a point at 150 s falls in column 2.
    const auto columnOf = [&](const Point &point) { return std::floor(double(point.at - from) / columnSeconds); };
    ChartRuns runs;
    for (std::size_t run = 0; run + 1 < starts.size(); ++run) {
        QList<QPointF> line;
        const std::size_t end = starts[run + 1];
        for (std::size_t i = starts[run]; i < end;) {
            const double column = columnOf(points[i]);
            // All four start at the column's first point. The inner loop then takes the points
            // that follow while they stay in that column, which leaves i at the next column's
            // first point.
            std::size_t kept[4] = {i, i, i, i}; // first, lowest, highest, last
            for (; i < end && columnOf(points[i]) == column; ++i) {
                if (value(points[i]) < value(points[kept[1]]))
                    kept[1] = i;
                if (value(points[i]) > value(points[kept[2]]))
                    kept[2] = i;
                kept[3] = i;
            }
            // Sorting by index puts the kept points back in time order and makes repeats adjacent,
            // so a point that is both the lowest and the last appears once. A lone point in a
            // column gives one point, not four.
            std::sort(std::begin(kept), std::end(kept));
            for (std::size_t k = 0; k < 4; ++k) {
                if (k == 0 || kept[k] != kept[k - 1])
                    line.append(QPointF(double(points[kept[k]].at) * 1000, value(points[kept[k]])));
            }
        }
        runs.push_back(withoutLevelInsides(line));
    }
    return runs;
}

// Fewest days to full first; those not filling after, the fastest growing first.
bool moreUrgent(const TablespaceTrend &a, const TablespaceTrend &b)
{
    // A tablespace with a days-to-full figure ranks before any without one.
    if (a.trend.daysToFull.has_value() != b.trend.daysToFull.has_value())
        return a.trend.daysToFull.has_value();
    if (a.trend.daysToFull && *a.trend.daysToFull != *b.trend.daysToFull)
        return *a.trend.daysToFull < *b.trend.daysToFull;
    if (a.trend.growthMbPerDay != b.trend.growthMbPerDay)
        return a.trend.growthMbPerDay > b.trend.growthMbPerDay;
    // The name settles ties, so equal trends always come in the same order.
    return a.name < b.name;
}

} // namespace

TrendView prepareTrendView(const HistoryRange &range, qint64 from, qint64 to, int columns)
{
    // Both floors guard the division: zero columns count as one, and no column is narrower than a
    // second. A day over 800 columns gives 108 s per column.
    const double columnSeconds = std::max(1.0, double(to - from) / std::max(1, columns));
    TrendView view;
    for (const TablespaceSeries &series : range.tablespaces) {
        const std::optional<Trend> trend = trendOf(series.points);
        // trendOf gives nothing only for an empty series, so a tablespace without points in the
        // range is left out.
        if (!trend)
            continue;
        const std::vector<std::size_t> starts = runsOf(series.points, range.breaks);
        view.tablespaces.push_back(
            {series.name, series.contents, *trend,
             chartRuns(series.points, starts, from, columnSeconds, [](const TablespacePoint &p) { return p.usedMb; }),
             chartRuns(series.points, starts, from, columnSeconds, [](const TablespacePoint &p) { return p.sizeMb; }),
             chartRuns(series.points, starts, from, columnSeconds, [](const TablespacePoint &p) { return p.maxMb; })});
    }
    std::sort(view.tablespaces.begin(), view.tablespaces.end(), moreUrgent);
    // The sessions' own sample times decide their runs, against the same breaks.
    const std::vector<std::size_t> starts = runsOf(range.sessions, range.breaks);
    view.totalSessions =
        chartRuns(range.sessions, starts, from, columnSeconds, [](const SessionPoint &p) { return double(p.total); });
    view.activeSessions =
        chartRuns(range.sessions, starts, from, columnSeconds, [](const SessionPoint &p) { return double(p.active); });
    return view;
}
