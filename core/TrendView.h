// What the Tendencias window draws of a range of the history, prepared off
// the window's thread: per tablespace its trend and its lines (used,
// allocated, maximum), and the sessions' two lines, each cut into runs at the
// gaps and reduced to what a chart `columns` pixels wide can show, so that a
// year of samples costs the window's thread no more than a day.
// Threads: any; plain values, handed whole to the window.
#pragma once

#include "HistorySamples.h"
#include "Trend.h"

#include <QList>
#include <QPointF>
#include <vector>

// One line of a chart: one list of points per run (x in milliseconds since
// the epoch, as QDateTimeAxis wants it; y the value), no line between runs.
using ChartRuns = std::vector<QList<QPointF>>;

struct TablespaceTrend
{
    QString name;
    QString contents;
    Trend trend;
    ChartRuns used;
    ChartRuns allocated;
    ChartRuns maximum;
};

struct TrendView
{
    std::vector<TablespaceTrend> tablespaces; // the most urgent first: fewest days to full, then growth
    ChartRuns totalSessions;
    ChartRuns activeSessions;
};

// [from, to) cut into `columns` equal slices: of each run's points in one
// slice the first, the lowest, the highest and the last are kept, so no peak
// or dip is lost at the chart's resolution, and the inner points of a level
// stretch are dropped. The trends are computed from every point.
TrendView prepareTrendView(const HistoryRange &range, qint64 from, qint64 to, int columns);
