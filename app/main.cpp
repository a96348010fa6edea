// Start-up: the command line, the application and its title, the main window,
// the message loop.
#include "ApplicationSetup.h"
#include "CommandLine.h"
#include "UnidadMenuPrincipal.h"

#include <QApplication>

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
    if (const std::optional<int> exitCode = handleCommandLine(argumentList(argc, argv)))
        return *exitCode;

    QApplication application(argc, argv);
    setUpApplication();
    // Deletes itself when closed, which ends the session before exec() returns.
    auto *formMenuPrincipal = new TformMenuPrincipal;
    formMenuPrincipal->show();
    return application.exec();
}
