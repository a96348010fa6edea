// Debian's python3-oracledb (1.2.1, thin mode, its default) against the
// protocol stand-in server: a second real thin client, written apart from the
// npm one, that must log on, read the sample database cell for cell and meet
// every variation of the server as it would a real server's.
#include "SampleAnswers.h"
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
    void serverVariations_data();
    void serverVariations();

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

void tst_python_thin_client::sampleDatabaseAsRead_data()
{
    QTest::addColumn<QJsonObject>("expected");
    QTest::addColumn<QString>("faults");

    for (const QJsonValue &answer : sampleAnswers(std::nullopt))
        QTest::newRow(qPrintable(answer[QStringLiteral("name")].toString())) << answer.toObject() << QString();
    // Enough rows for more than 255 fetches of 100: the call sequence number
    // wraps the way python-oracledb wraps it, 255 to 1.
    QJsonObject many;
    for (const QJsonValue &answer : sampleAnswers(30000)) {
        if (answer[QStringLiteral("name")] == QStringLiteral("sessions by user"))
            many = answer.toObject();
    }
    QTest::newRow("sessions by user, 30000 made-up sessions") << many << QStringLiteral("sessions=30000");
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

void tst_python_thin_client::serverVariations_data()
{
    QTest::addColumn<QString>("faults");
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("event"); // what the server must have logged

    QTest::newRow("logon and logoff") << QString() << "logon" << "ok" << "logoff";
    QTest::newRow("network services answered") << QString() << "logon" << "ok" << "network services";
    QTest::newRow("network services wanted") << "services=wanted" << "logon" << "ok" << "logoff";
    QTest::newRow("wrong password") << QString() << "wrongPassword" << "ORA-01017" << "logon failed SYSTEM 1017";
    // 1.2.1 reads the warning's text without its length byte (1.3.1 reads
    // it as the npm client does) and stops at the byte after it.
    QTest::newRow("expiring password") << QString() << "expiring" << "DPY-5000" << "logon EXPIRING";
    // The stand-in's 11g verifier is an 11.2 server's exchange; python's
    // thin mode speaks to servers from 12.1 only, whose logons always carry
    // the salt it looks for.
    QTest::newRow("11g verifier") << "verifier=11g" << "logon" << "'AUTH_PBKDF2_CSK_SALT'" << "disconnect";
    QTest::newRow("refused") << "refuse=12519" << "logon" << "DPY-6000 ORA-12519" << "refuse 12519";
    QTest::newRow("redirected as listeners do") << "redirect=overflow" << "logon" << "ok" << "redirect";
    // 1.2.1 reads a REDIRECT's data only from the DATA packet after it.
    QTest::newRow("redirected, the address inline") << "redirect=1" << "logon" << "DPY-4011" << "redirect";
    QTest::newRow("slow accept") << "acceptDelayMs=300" << "logon" << "ok" << "logoff";
    QTest::newRow("resend") << "resend=1" << "logon" << "ok" << "resend";
    QTest::newRow("encryption demanded") << "encryption=required" << "logon" << "DPY-6000 ORA-12660"
                                         << "encryption refused";
    QTest::newRow("unknown statement") << QString() << "unknownStatement" << "ORA-00942" << "logoff";
    QTest::newRow("failing view") << "execute:v$datafile=4030" << "dataFiles" << "ORA-04030" << "logoff";
    QTest::newRow("fetch failing after rows") << "fetch:v$session=4030@150;sessions=1000" << "sessions"
                                              << "ORA-04030" << "logoff";
    QTest::newRow("dropped mid-fetch") << "drop:v$session=150;sessions=1000" << "sessions" << "DPY-4011" << "drop";
    QTest::newRow("cancel during a slow fetch") << "fetchDelayMs:osuser=5000;sessions=1000" << "break"
                                                << "ORA-01013 then usable" << "break";
    QTest::newRow("cancel during a slow execute") << "executeDelayMs:osuser=5000" << "breakExecute"
                                                  << "ORA-01013 then usable" << "break";
}

void tst_python_thin_client::serverVariations()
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
