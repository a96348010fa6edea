// Debian's python3-oracledb (1.2.1, thin mode, its default) against the
// protocol stand-in server: a second real thin client, written apart from the
// npm one, that must log on, read the sample database cell for cell and meet
// every variation of the server as it would a real server's.
#include "SampleAnswers.h"
#include "ServerVariations.h"
#include "ThinServer.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

class tst_python_thin_client : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sampleDatabaseAsRead_data();
    void sampleDatabaseAsRead();
    void serverBehaviour_data();
    void serverBehaviour();

private:
    QString runClient(const QString &scenario, const ThinServer &server, const QString &casesPath = {});

    QTemporaryDir m_directory;
};

void tst_python_thin_client::initTestCase()
{
    QProcess python;
    python.start(QStringLiteral(PYTHON_PROGRAM), {QStringLiteral("-c"), QStringLiteral("import oracledb")});
    QVERIFY2(python.waitForFinished(60000) && python.exitCode() == 0,
             "Debian's python3-oracledb is not installed: run scripts/setup");
}

// One line of the client's output, the scenario's verdict.
QString tst_python_thin_client::runClient(const QString &scenario, const ThinServer &server, const QString &casesPath)
{
    QProcess python;
    python.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments = {QStringLiteral(PYTHON_THIN_CLIENT_SCRIPT), scenario, server.easyConnect()};
    if (!casesPath.isEmpty())
        arguments.append(casesPath);
    python.start(QStringLiteral(PYTHON_PROGRAM), arguments);
    if (!python.waitForFinished(60000)) {
        python.kill();
        return QStringLiteral("python did not finish");
    }
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

// The sessions-by-user case over `sessions` made-up sessions.
static QJsonObject sessionsByUser(std::size_t sessions)
{
    for (const QJsonValue &answer : sampleAnswers(sessions)) {
        if (answer[QStringLiteral("name")] == QStringLiteral("sessions by user"))
            return answer.toObject();
    }
    return {};
}

void tst_python_thin_client::sampleDatabaseAsRead_data()
{
    QTest::addColumn<QJsonObject>("expected");
    QTest::addColumn<QString>("faults");

    for (const QJsonValue &answer : sampleAnswers(std::nullopt))
        QTest::newRow(qPrintable(answer[QStringLiteral("name")].toString())) << answer.toObject() << QString();
    // Enough rows for more than 255 fetches of 100: the call sequence number
    // wraps the way python-oracledb wraps it, 255 to 1.
    const QJsonObject many = sessionsByUser(30000);
    QTest::newRow("sessions by user, 30000 made-up sessions") << many << QStringLiteral("sessions=30000");
    QTest::newRow("sessions by user, 30000 made-up sessions, bit vectors")
        << many << QStringLiteral("sessions=30000;bitVectors=1");
    QTest::newRow("sessions by user, 30000 made-up sessions, bit vectors in row headers")
        << many << QStringLiteral("sessions=30000;bitVectors=header");
    // As real servers vary their answers (tests/standin/ServerVariations.h),
    // over a statement of text columns only.
    const QJsonObject thousand = sessionsByUser(1000);
    const char *const variations[] = {"longValues=chunked;sdu=2560",
                                      "piggybacks=cache,pid,trace,sync,extsync;status=1",
                                      "acceptVersion=315;fieldVersion=7", "acceptVersion=318;fieldVersion=13",
                                      "charset=WE8MSWIN1252;ncharset=UTF8"};
    for (const char *variation : variations)
        QTest::newRow(qPrintable(QStringLiteral("sessions by user, 1000 sessions, %1").arg(QLatin1String(variation))))
            << thousand << QStringLiteral("sessions=1000;") + QLatin1String(variation);
}

// Each statement of the program read in full by python-oracledb, which sends
// it without its final CR LF, equals what the sample database holds.
void tst_python_thin_client::sampleDatabaseAsRead()
{
    QFETCH(QJsonObject, expected);
    QFETCH(QString, faults);
    QVERIFY2(!expected.isEmpty(), "a statement the sample database does not know");
    QFile casesFile(m_directory.filePath(QStringLiteral("cases.json")));
    QVERIFY(casesFile.open(QIODevice::WriteOnly));
    casesFile.write(QJsonDocument(QJsonArray{expected}).toJson());
    casesFile.close();

    const ThinServer server(faults);
    QVERIFY(server.port() != 0);
    const QString verdict = runClient(QStringLiteral("contents"), server, casesFile.fileName());
    // Version 1.2.1 reads the scale of a NUMBER or TIMESTAMP column as a
    // variable-length integer (-127 as 81 7F); the npm client, the later
    // python-oracledb and this server take it as one byte.
    if (describesScale(expected[QStringLiteral("sql")].toString().toUtf8()))
        QEXPECT_FAIL("", "python-oracledb 1.2.1 reads a column's scale in another form", Abort);
    QCOMPARE(verdict, QStringLiteral("ok"));
    QVERIFY(server.waitFor(QStringLiteral("logoff")));
    QCOMPARE(server.events().filter(QStringLiteral("violation")), QStringList());
}

void tst_python_thin_client::serverBehaviour_data()
{
    QTest::addColumn<QString>("faults");
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("event"); // what the server must have logged

    for (const ServerVariation &variation : serverVariations) {
        if (variation.python)
            QTest::newRow(variation.name) << variation.faults << variation.scenario << variation.python << variation.event;
    }
}

void tst_python_thin_client::serverBehaviour()
{
    QFETCH(QString, faults);
    QFETCH(QString, scenario);
    QFETCH(QString, outcome);
    QFETCH(QString, event);

    const ThinServer server(faults);
    QVERIFY(server.port() != 0);
    QCOMPARE(runClient(scenario, server), outcome);
    QVERIFY2(server.waitFor(event), qPrintable(server.events().join(QLatin1Char('|'))));
    QCOMPARE(server.events().filter(QStringLiteral("violation")), QStringList());
}

QTEST_GUILESS_MAIN(tst_python_thin_client)
#include "tst_python_thin_client.moc"
