// Start-up: the command line, the application and its title, the main window,
// the message loop.
#include "ApplicationSetup.h"
#include "CommandLine.h"
#include "RoundTripWorker.h"
#include "UnidadMenuPrincipal.h"

#include <QApplication>
#include <cstdlib>

namespace {

QStringList argumentList(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

} // namespace

int main(int argc, char *argv[])
{
    // Before the QApplication, which needs a display: --help and --version
    // must work without one.
    setUpProgramIdentity();
    const CommandLineOutcome commandLine = handleCommandLine(argumentList(argc, argv));
    if (commandLine.exitCode)
        return *commandLine.exitCode;

    QApplication application(argc, argv);
    setUpApplication();
    // Deletes itself when closed, before exec() returns: the views close and
    // the session's end is handed to the monitor's worker.
    auto *formMenuPrincipal = new TformMenuPrincipal;
    if (commandLine.clientPath)
        formMenuPrincipal->useClientPathForThisRun(*commandLine.clientPath);
    formMenuPrincipal->show();
    const int exitCode = application.exec();
    // A client call that never returned still runs on an abandoned thread;
    // the static destructors must not run under it.
    if (RoundTripWorker::anyAbandoned())
        std::_Exit(exitCode);
    return exitCode;
}
