// The program's command line: --help and --version print and end the program;
// --thin connects without the Oracle client for this run; an unknown option
// or any argument ends it with a message on stderr. Reads
// only the arguments, so it runs before any application object exists and
// needs no display.
#pragma once

#include "LogonSettings.h"

#include <QStringList>
#include <optional>

// The exit code of a command line the program does not understand.
inline constexpr int usageExitCode = 2;

struct CommandLineOutcome
{
    // Set when the program ends here.
    std::optional<int> exitCode;
    // The path to the server chosen for this run; nothing: the remembered one.
    std::optional<ClientPath> clientPath;
};

// Needs setUpProgramIdentity() first.
CommandLineOutcome handleCommandLine(const QStringList &arguments);
