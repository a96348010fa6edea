// What the Tendencias window says of a tablespace's history: its growth per
// day by least squares over the points of the range, and the days until its
// used space reaches the maximum its files may grow to; and where a series
// has gaps, so the charts draw none across them.
// Threads: any; plain functions.
#pragma once

#include "HistorySamples.h"

#include <optional>
#include <vector>

struct Trend
{
    double usedMb = 0;                // the last point's
    double maxMb = 0;                 // the last point's
    double growthMbPerDay = 0;        // 0 with fewer than two points
    std::optional<double> daysToFull; // none when not growing; 0 when full now
    qint64 lastSample = 0;
};

// Growth below this many MB a day counts as not growing: rounding of the
// views' two decimals alone gives slopes of this order.
constexpr double flatGrowthMbPerDay = 0.01;

// Nothing for an empty series.
std::optional<Trend> trendOf(const std::vector<TablespacePoint> &points);

// The runs of `points` to draw as one line each: a new run starts after a
// break (a connect, a failed refresh, a disconnect) between two samples, and
// between folded points farther apart than twice their span (each stands at
// its bucket's last sample, anywhere within its hour or day).
// Returns the index where each run starts.
std::vector<std::size_t> runStarts(const std::vector<qint64> &times, const std::vector<qint64> &spans,
                                   const std::vector<RunBreak> &breaks);
