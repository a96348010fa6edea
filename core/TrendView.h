// What the Tendencias window draws of a range of the history, prepared off
// the window's thread: per tablespace its trend and its runs of points (a new
// run after each gap), thinned to at most one point per time slot so that a
// year of samples draws as fast as a day. Any thread: plain values.
#pragma once

#include "HistorySamples.h"
#include "Trend.h"

#include <vector>

struct TablespaceTrend
{
    QString name;
    QString contents;
    Trend trend;
    std::vector<std::vector<TablespacePoint>> runs;
};

struct TrendView
{
    std::vector<TablespaceTrend> tablespaces; // the most urgent first: fewest days to full, then growth
    std::vector<std::vector<SessionPoint>> sessionRuns;
};

// `slotCount` time slots over [from, to): of the points in one slot only the
// last of each run is kept. The trends are computed from every point.
TrendView prepareTrendView(const HistoryRange &range, qint64 from, qint64 to, int slotCount);
