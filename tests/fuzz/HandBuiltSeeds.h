// Seeds for forms the stand-in server does not send, made from its recorded
// answers to the fuzz target's queries: a break marker from the server before
// the execute's answer, server piggybacks ahead of it, a chunked long value
// (the closing error's text), and a bit vector before a fetch's rows.
// Any thread: pure functions of the recordings.
#pragma once

#include "FuzzInput.h"

#include <QString>
#include <utility>
#include <vector>

namespace fuzz {

// `plain`: the query stage over the sample database (the first execute's
// answer ends with ORA-01403); `secondFetch`: one whose second query fetches
// (segment 3 is that fetch's answer). Empty when the recordings lack what a
// seed is made from.
std::vector<std::pair<QString, FuzzInput>> handBuiltSeeds(const FuzzInput &plain, const FuzzInput &secondFetch);

} // namespace fuzz
