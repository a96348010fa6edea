#include "CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <cstdlib>

namespace {

const QString description = QStringLiteral(
    "Desktop monitor for Oracle database administrators: tablespace space, data\n"
    "files and sessions of the database named in the connection panel.\n"
    "\n"
    "The Oracle client library (libclntsh.so) is loaded from LD_LIBRARY_PATH or\n"
    "$ORACLE_HOME/lib; tnsnames.ora is read from $TNS_ADMIN. With --thin (or the\n"
    "choice in the menu of the tab bar's corner) the program speaks Oracle Net\n"
    "over TCP itself and needs no client: the database text is then an Easy\n"
    "Connect string (host[:port][/service]) or an alias of tnsnames.ora, read\n"
    "from $TNS_ADMIN, then $ORACLE_HOME/network/admin. Qt's own settings go\n"
    "through its environment variables (QT_QPA_PLATFORM, QT_SCALE_FACTOR).");

// The program's name as the user typed it is not wanted in messages: a
// relative path would make them differ between runs.
QString programName()
{
    return QCoreApplication::applicationName();
}

int usageError(const QString &message)
{
    QTextStream(stderr) << programName() << ": " << message << '\n'
                        << "Try '" << programName() << " --help' for more information.\n";
    return usageExitCode;
}

CommandLineOutcome endHere(int exitCode)
{
    return {exitCode, std::nullopt};
}

} // namespace

CommandLineOutcome handleCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    // Keeps "-platform" one unknown option instead of eight unknown letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(description);
    // Not addHelpOption(): its --help-all lists Qt's options, which this
    // program does not take.
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Displays this help."));
    parser.addOption(helpOption);
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption thinOption(
        QStringLiteral("thin"),
        QStringLiteral("Connects without the Oracle client (this run only)."));
    parser.addOption(thinOption);

    if (!parser.parse(arguments))
        return endHere(usageError(parser.errorText()));
    if (parser.isSet(helpOption)) {
        // Without an application object Qt cannot name the program itself.
        QTextStream(stdout) << parser.helpText().replace(QStringLiteral("<executable_name>"), programName());
        return endHere(EXIT_SUCCESS);
    }
    if (parser.isSet(versionOption)) {
        QTextStream(stdout) << programName() << ' ' << QCoreApplication::applicationVersion() << '\n';
        return endHere(EXIT_SUCCESS);
    }
    if (!parser.positionalArguments().isEmpty())
        return endHere(usageError(QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first())));
    if (parser.isSet(thinOption))
        return {std::nullopt, ClientPath::Thin};
    return {std::nullopt, std::nullopt};
}
