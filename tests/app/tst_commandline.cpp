// The program's command line as a user runs it, with no display at all:
// --help and --version answer on stdout and exit 0 (--thin beside them too);
// an unknown option or an argument exits 2 with a message on stderr, and
// never reaches a window.
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

// Runs the built program as a child process once per data row and checks three things: the exit
// code, stdout against a pattern, and stderr exactly.
class tst_CommandLine : public QObject
{
    Q_OBJECT

private slots:
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out"); // a pattern
        QTest::addColumn<QString>("err"); // exact

        // The version text is escaped so the dots in PROJECT_VERSION match only themselves. The
        // trailing newline is required because the pattern must match the whole of stdout.
        const QString version = QRegularExpression::escape("torvelan-dravik " PROJECT_VERSION "\n");
        // Brackets and parentheses are escaped, and " +" accepts any column padding. The ".*"
        // skips whatever lies between the usage line and "Options:". Because the match is
        // anchored, the help must end right after the --thin line, so any further option listed
        // there fails every help row.
        const QString help = QStringLiteral("Usage: torvelan-dravik \\[options\\]\n.*\nOptions:\n"
                                            " +-h, --help +Displays this help.\n"
                                            " +-v, --version +Displays version information.\n"
                                            " +--thin +Connects without the Oracle client \\(this run only\\).\n");
        // Builds the exact stderr of a rejected command line: the program name, the complaint,
        // then the hint line.
        const auto usage = [](const QString &complaint) {
            return "torvelan-dravik: " + complaint + "\nTry 'torvelan-dravik --help' for more information.\n";
        };

        // An empty out pattern, anchored, matches only an empty stdout. The empty err likewise
        // demands nothing on stderr.
        QTest::newRow("--version") << QStringList{"--version"} << 0 << version << "";
        QTest::newRow("-v") << QStringList{"-v"} << 0 << version << "";
        QTest::newRow("--help") << QStringList{"--help"} << 0 << help << "";
        QTest::newRow("-h") << QStringList{"-h"} << 0 << help << "";
        QTest::newRow("--thin --version") << QStringList{"--thin", "--version"} << 0 << version << "";
        QTest::newRow("--thin with an argument") << QStringList{"--thin", "TORVELAN"} << 2 << ""
                                                 << usage("Unexpected argument 'TORVELAN'.");
        QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << "" << usage("Unknown option 'bogus'.");
        // Qt's usual -platform option is rejected like any unknown option, with only its name
        // quoted.
        QTest::newRow("Qt's own option") << QStringList{"-platform", "offscreen"} << 2 << ""
                                         << usage("Unknown option 'platform'.");
        QTest::newRow("not offered: --help-all") << QStringList{"--help-all"} << 2 << ""
                                                 << usage("Unknown option 'help-all'.");
        QTest::newRow("argument") << QStringList{"TORVELAN"} << 2 << "" << usage("Unexpected argument 'TORVELAN'.");
        // The unknown option wins even after --help: exit 2, no help on stdout.
        QTest::newRow("error before help") << QStringList{"--help", "--bogus"} << 2 << ""
                                           << usage("Unknown option 'bogus'.");
    }

    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);

        // Reaching the QApplication without a display would abort the program.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // QT_QPA_PLATFORM goes too, so an offscreen setting in the test environment cannot let a
        // program that does reach the QApplication pass unnoticed.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(PROGRAM_PATH), arguments);
        // On failure, the error string says why, for example that the program could not be started
        // or timed out.
        QVERIFY2(program.waitForFinished(), qPrintable(program.errorString()));

        const QString shownOut = QString::fromLocal8Bit(program.readAllStandardOutput());
        const QString shownErr = QString::fromLocal8Bit(program.readAllStandardError());
        // Checked before the exit code, so an abort is reported as a crash rather than as some odd
        // exit code.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), exitCode);
        // Anchoring forces the whole of stdout to match, and DotMatchesEverything lets ".*" cross
        // lines. The actual stdout is printed on failure.
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(out),
                                    QRegularExpression::DotMatchesEverythingOption)
                     .match(shownOut)
                     .hasMatch(),
                 qPrintable(shownOut));
        QCOMPARE(shownErr, err);
    }
};

// The test itself needs no display, so it never creates a QApplication.
QTEST_GUILESS_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
