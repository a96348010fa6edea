#include "TrendView.h"

#include <algorithm>

namespace {

// Splits `points` at the run starts and keeps the last point per slot.
template <typename Point>
std::vector<std::vector<Point>> thinnedRuns(const std::vector<Point> &points, const std::vector<RunBreak> &breaks,
                                            qint64 from, qint64 to, int slotCount)
{
    std::vector<qint64> times, spans;
    for (const Point &point : points) {
        times.push_back(point.at);
        spans.push_back(point.span);
    }
    std::vector<std::size_t> starts = runStarts(times, spans, breaks);
    starts.push_back(points.size());
    const double slotLength = std::max(1.0, double(to - from) / std::max(1, slotCount));
    std::vector<std::vector<Point>> runs;
    for (std::size_t run = 0; run + 1 < starts.size(); ++run) {
        std::vector<Point> kept;
        for (std::size_t i = starts[run]; i < starts[run + 1]; ++i) {
            const auto slot = qint64(double(points[i].at - from) / slotLength);
            if (!kept.empty() && qint64(double(kept.back().at - from) / slotLength) == slot && i + 1 < starts[run + 1])
                kept.back() = points[i];
            else
                kept.push_back(points[i]);
        }
        runs.push_back(std::move(kept));
    }
    return runs;
}

// Fewest days to full first; those not filling after, the fastest growing first.
bool moreUrgent(const TablespaceTrend &a, const TablespaceTrend &b)
{
    if (a.trend.daysToFull.has_value() != b.trend.daysToFull.has_value())
        return a.trend.daysToFull.has_value();
    if (a.trend.daysToFull && *a.trend.daysToFull != *b.trend.daysToFull)
        return *a.trend.daysToFull < *b.trend.daysToFull;
    if (a.trend.growthMbPerDay != b.trend.growthMbPerDay)
        return a.trend.growthMbPerDay > b.trend.growthMbPerDay;
    return a.name < b.name;
}

} // namespace

TrendView prepareTrendView(const HistoryRange &range, qint64 from, qint64 to, int slotCount)
{
    TrendView view;
    for (const TablespaceSeries &series : range.tablespaces) {
        const std::optional<Trend> trend = trendOf(series.points);
        if (!trend)
            continue;
        view.tablespaces.push_back(
            {series.name, series.contents, *trend, thinnedRuns(series.points, range.breaks, from, to, slotCount)});
    }
    std::sort(view.tablespaces.begin(), view.tablespaces.end(), moreUrgent);
    view.sessionRuns = thinnedRuns(range.sessions, range.breaks, from, to, slotCount);
    return view;
}
