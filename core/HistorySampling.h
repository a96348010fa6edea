// The samples of a refresh, taken on the monitor's worker right after the
// views ran on the same session: from the views' results and the history's
// own statements. A failure of those statements (a missing grant, a lost
// session, a cancel) never fails the refresh: the refresh just records
// nothing. Threads: worker thread.
#pragma once

#include "HistorySamples.h"
#include "QueryResult.h"
#include "RoundTrips.h"

#include <optional>
#include <vector>

std::optional<DatabaseIdentity> readIdentity(const StatementRunner &run);

// `views` in the order of monitoringViews, all of them; `at` the time the
// samples are filed under.
std::optional<SampleSet> takeSamples(const std::vector<QueryResult> &views, const StatementRunner &run, qint64 at);
