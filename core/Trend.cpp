/*
 * Turns a tablespace's history into a trend, and a series' sample times into drawable runs.
 * trendOf fits a least-squares line of used MB over days and projects when the last point's used
 * space meets its maximum. runStarts walks consecutive pairs of samples and opens a run where a
 * break or too wide a gap lies between them.
 */
#include "Trend.h"

#include <algorithm>

std::optional<Trend> trendOf(const std::vector<TablespacePoint> &points)
{
    if (points.empty())
        return std::nullopt;
    Trend trend;
    trend.usedMb = points.back().usedMb;
    trend.maxMb = points.back().maxMb;
    trend.lastSample = points.back().at;
    // Least squares of used MB over days, centred on the first point to keep
    // the sums small.
    const double n = double(points.size());
    double sumX = 0, sumY = 0, sumXX = 0, sumXY = 0;
    for (const TablespacePoint &point : points) {
        // x is in days since the first sample: a sample 12 hours later has x = 0.5.
        const double x = double(point.at - points.front().at) / 86400.0;
        sumX += x;
        sumY += point.usedMb;
        sumXX += x * x;
        sumXY += x * point.usedMb;
    }
    const double denominator = n * sumXX - sumX * sumX;
    // Points all at one instant give a zero denominator, and growth stays 0.
    if (points.size() >= 2 && denominator > 0)
        trend.growthMbPerDay = (n * sumXY - sumX * sumY) / denominator;
    // A tablespace at or past its maximum is full now. Below the flat threshold daysToFull stays
    // empty. Example: max 1000, used 900, growth 10 MB/day gives 10 days.
    if (trend.usedMb >= trend.maxMb)
        trend.daysToFull = 0.0;
    else if (trend.growthMbPerDay >= flatGrowthMbPerDay)
        trend.daysToFull = (trend.maxMb - trend.usedMb) / trend.growthMbPerDay;
    return trend;
}

std::vector<std::size_t> runStarts(const std::vector<qint64> &times, const std::vector<qint64> &spans,
                                   const std::vector<RunBreak> &breaks)
{
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < times.size(); ++i) {
        if (i == 0) {
            starts.push_back(0);
            continue;
        }
        const qint64 previous = times[i - 1];
        const qint64 span = std::max(spans[i - 1], spans[i]);
        bool gap = false;
        if (span == 0) {
            // Breaks are few: a plain walk over those from `previous` on.
            const auto from = std::lower_bound(breaks.begin(), breaks.end(), previous,
                                               [](const RunBreak &b, qint64 at) { return b.at < at; });
            gap = false;
            for (auto b = from; b != breaks.end() && b->at <= times[i] && !gap; ++b)
                gap = b->ends ? b->at < times[i] : b->at > previous;
        } else {
            // With hourly points (span 3600), a step of 7201 s opens a run and one of 7200 s does
            // not.
            gap = times[i] - previous > 2 * span;
        }
        if (gap)
            starts.push_back(i);
    }
    return starts;
}
