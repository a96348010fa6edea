// The results of the activity window's queries, computed from the sample
// database as the server would: v$session's activity by SID, and a pooled
// statement's text in v$sqltext_with_newlines' 64-byte pieces.
#pragma once

#include "ResultTable.h"
#include "SampleDatabase.h"

#include <string_view>
#include <vector>

namespace standin {

// Every session by SID, `activity[i]` being `sessions[i]`'s.
ResultTable sessionActivity(const std::vector<Session> &sessions, const std::vector<SessionActivity> &activity);

// PIECE and SQL_TEXT of the pooled statement `sqlId`; no rows for any other text.
ResultTable sqlTextPieces(std::string_view sqlId);

} // namespace standin
