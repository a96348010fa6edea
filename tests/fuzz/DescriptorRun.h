// The fuzz target's descriptor stage: what a DBA writes, read as a thin
// connect reads it, with no server. The input's segments are tnsnames.ora,
// sqlnet.ora and the database text of the connection panel (an alias, Easy
// Connect or a descriptor); the files go into `directory`, which stands for
// $TNS_ADMIN, and every attempt's connect descriptor is written. A REDIRECT's
// descriptor is read by the connect stage, through the same reader.
// Throws what the code under test throws (Failure for a text refused).
// Threads: the caller's.
#pragma once

#include "FuzzInput.h"

#include <QString>

namespace fuzz {

void runDescriptorStage(const FuzzInput &input, const QString &directory);

} // namespace fuzz
