// The public thin client of the npm package oracledb (pure JavaScript, run by
// node) against the protocol stand-in server: what it reads must be the
// sample database cell for cell, and every fault must reach it the way a
// real server's would.
#include "SampleAnswers.h"
#include "ServerVariations.h"
#include "ThinServer.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

// Each row starts a ThinServer with the row's faults and runs the node script against it. It
// compares the script's trimmed standard output with the expected verdict, then checks the
// server's event log for the expected event and for no violation.
class tst_npm_thin_client : public QObject
{
    Q_OBJECT

private slots:
    // Fails the whole run early when node or the oracledb package is missing, instead of failing
    // every row.
    void initTestCase();
    void sampleDatabaseAsRead_data();
    void sampleDatabaseAsRead();
    void serverBehaviour_data();
    void serverBehaviour();

private:
    // Returns the script's whole standard output, trimmed. If node runs past 60 seconds it is
    // killed and a fixed text is returned, which matches no expected outcome, so the row fails.
    QString runClient(const QString &scenario, const ThinServer &server, const QString &casesPath = {});

    // Path found by initTestCase; every runClient call uses it.
    QString m_node;
    // Holds cases.json, which each row of sampleDatabaseAsRead overwrites. The directory is
    // removed with the test object.
    QTemporaryDir m_directory;
};

void tst_npm_thin_client::initTestCase()
{
    m_node = QStandardPaths::findExecutable(QStringLiteral("node"));
    QVERIFY2(!m_node.isEmpty(), "node is not installed: run scripts/setup");
    QVERIFY2(QFile::exists(QStringLiteral(NPM_MODULES_DIR "/oracledb/package.json")),
             "the npm package oracledb is not in the build tree: run scripts/setup");
}

// One line of the client's output, the scenario's verdict.
QString tst_npm_thin_client::runClient(const QString &scenario, const ThinServer &server, const QString &casesPath)
{
    QProcess node;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Lets the script's require find oracledb in the build tree rather than in a global install.
    environment.insert(QStringLiteral("NODE_PATH"), QStringLiteral(NPM_MODULES_DIR));
    // The cases give dates in UTC, so node runs in UTC as well.
    environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    node.setProcessEnvironment(environment);
    // The script's error output goes to the test log, leaving standard output to the verdict
    // alone.
    node.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Script, scenario name and the server's easy-connect string; the cases path is added only for
    // the contents scenario.
    QStringList arguments = {QStringLiteral(NPM_THIN_CLIENT_SCRIPT), scenario, server.easyConnect()};
    if (!casesPath.isEmpty())
        arguments.append(casesPath);
    node.start(m_node, arguments);
    if (!node.waitForFinished(60000)) {
        node.kill();
        return QStringLiteral("node did not finish");
    }
    return QString::fromUtf8(node.readAllStandardOutput()).trimmed();
}

void tst_npm_thin_client::sampleDatabaseAsRead_data()
{
    QTest::addColumn<QString>("faults");
    QTest::addColumn<int>("sessions"); // made-up v$session rows, 0 for the sample's

    QTest::newRow("sample instance") << QString() << 0;
    QTest::newRow("1000 made-up sessions") << QStringLiteral("sessions=1000") << 1000;
    // As real servers vary their answers (tests/standin/ServerVariations.h).
    QTest::newRow("bit vectors") << QStringLiteral("sessions=30000;bitVectors=1") << 30000;
    QTest::newRow("bit vectors in row headers") << QStringLiteral("sessions=30000;bitVectors=header") << 30000;
    QTest::newRow("SDU 2048, long values in chunks") << QStringLiteral("sessions=1000;sdu=2048;longValues=chunked")
                                                     << 1000;
    QTest::newRow("piggybacks, status, CONTROL") << QStringLiteral("sessions=1000;piggybacks=1;status=1;control=1")
                                                  << 1000;
    QTest::newRow("ACCEPT 315, field version 12.1") << QStringLiteral("sessions=1000;acceptVersion=315;fieldVersion=7")
                                                     << 1000;
    QTest::newRow("ACCEPT 318, field version 21c") << QStringLiteral("sessions=1000;acceptVersion=318;fieldVersion=16")
                                                   << 1000;
    QTest::newRow("WE8MSWIN1252 database, UTF8 national")
        << QStringLiteral("sessions=1000;charset=WE8MSWIN1252;ncharset=UTF8") << 1000;
}

// The four views' statements, the activity window's and the table of every column type, read in
// full by the npm client, equal what the sample database holds.
void tst_npm_thin_client::sampleDatabaseAsRead()
{
    QFETCH(QString, faults);
    QFETCH(int, sessions);
    // 0 means the sample's own sessions (nullopt). Otherwise the count must equal the faults'
    // sessions= value, e.g. 1000 for "sessions=1000", or the expected rows differ from what the
    // server sends.
    const std::optional<std::size_t> generated = sessions ? std::optional<std::size_t>(sessions) : std::nullopt;

    const QJsonArray cases = sampleAnswers(generated);
    for (const QJsonValue &answer : cases)
        QVERIFY2(!answer.toObject().isEmpty(), "a statement the sample database does not know");
    QFile casesFile(m_directory.filePath(QStringLiteral("cases.json")));
    QVERIFY(casesFile.open(QIODevice::WriteOnly));
    casesFile.write(QJsonDocument(cases).toJson());
    // Closing flushes the file before node reads it.
    casesFile.close();

    const ThinServer server(faults);
    // A port of 0 means the server did not start with these faults.
    QVERIFY(server.port() != 0);
    QCOMPARE(runClient(QStringLiteral("contents"), server, casesFile.fileName()), QStringLiteral("ok"));
    // Waits for the logoff first, so the counts below see the whole session's log.
    QVERIFY(server.waitFor(QStringLiteral("logoff")));
    // Exactly one logon and one run of the sessions statement: reading every case must not open a
    // second session or run that statement twice.
    QCOMPARE(server.count(QStringLiteral("logon SYSTEM")), 1);
    QCOMPARE(server.count(QStringLiteral("execute select osuser, username, machine, program")), 1);
    QCOMPARE(server.events().filter(QStringLiteral("violation")), QStringList());
}

void tst_npm_thin_client::serverBehaviour_data()
{
    QTest::addColumn<QString>("faults");
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("event"); // what the server must have logged

    for (const ServerVariation &variation : serverVariations) {
        // Rows whose npm outcome is null do not concern this client and are skipped, e.g. "network
        // services offered unasked".
        if (variation.npm)
            QTest::newRow(variation.name) << variation.faults << variation.scenario << variation.npm << variation.event;
    }
}

void tst_npm_thin_client::serverBehaviour()
{
    QFETCH(QString, faults);
    QFETCH(QString, scenario);
    QFETCH(QString, outcome);
    QFETCH(QString, event);

    const ThinServer server(faults);
    QVERIFY(server.port() != 0);
    QCOMPARE(runClient(scenario, server), outcome);
    // On failure the message is the server's whole event log joined with '|', to show which event
    // came instead.
    QVERIFY2(server.waitFor(event), qPrintable(server.events().join(QLatin1Char('|'))));
    QCOMPARE(server.events().filter(QStringLiteral("violation")), QStringList());
}

QTEST_GUILESS_MAIN(tst_npm_thin_client)
#include "tst_npm_thin_client.moc"
