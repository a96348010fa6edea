// The program's command line: --help and --version print and end the program;
// an unknown option or any argument ends it with a message on stderr. Reads
// only the arguments, so it runs before any application object exists and
// needs no display.
#pragma once

#include <QStringList>
#include <optional>

// The exit code of a command line the program does not understand.
inline constexpr int usageExitCode = 2;

// Needs setUpProgramIdentity() first. Returns the exit code when the program
// ends here, nothing when the window is to start.
std::optional<int> handleCommandLine(const QStringList &arguments);
