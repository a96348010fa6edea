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
    "$ORACLE_HOME/lib; tnsnames.ora is read from $TNS_ADMIN. Qt's own settings\n"
    "go through its environment variables (QT_QPA_PLATFORM, QT_SCALE_FACTOR).");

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

} // namespace

std::optional<int> handleCommandLine(const QStringList &arguments)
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

    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    if (parser.isSet(helpOption)) {
        // Without an application object Qt cannot name the program itself.
        QTextStream(stdout) << parser.helpText().replace(QStringLiteral("<executable_name>"), programName());
        return EXIT_SUCCESS;
    }
    if (parser.isSet(versionOption)) {
        QTextStream(stdout) << programName() << ' ' << QCoreApplication::applicationVersion() << '\n';
        return EXIT_SUCCESS;
    }
    if (!parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first()));
    return std::nullopt;
}
