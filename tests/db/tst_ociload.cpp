// Finding the client library, run in a process of its own with an empty
// loader path so that only ORACLE_HOME can point at a library. The rows run
// in order in one process: each refused library must be turned away before
// ODPI-C loads it (ODPI-C keeps what it loads), so the next open searches
// again, and the first success stays loaded.
#include "Failure.h"
#include "SessionHolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_OciLoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void searches_data();
    void searches();

private:
    QTemporaryDir m_emptyHome;
    QTemporaryDir m_homeWithoutElf;
    QTemporaryDir m_homeWithNewerName;
};

namespace {

const QString noLibrary = QStringLiteral(
    "No dynamic library from the list libclntsh.so, libclntsh.so.23.1, libclntsh.so.21.1, "
    "libclntsh.so.19.1, libclntsh.so.18.1, libclntsh.so.12.1, libclntsh.so.11.1 found");

} // namespace

void tst_OciLoad::initTestCase()
{
    QVERIFY(qgetenv("LD_LIBRARY_PATH").isEmpty());
    QVERIFY(m_emptyHome.isValid());
    QVERIFY(m_homeWithoutElf.isValid());
    QVERIFY(QDir(m_homeWithoutElf.path()).mkdir("lib"));
    QFile notElf(m_homeWithoutElf.filePath("lib/libclntsh.so"));
    QVERIFY(notElf.open(QIODevice::WriteOnly));
    notElf.write("This is a text file, not a shared library.\n");

    // A client installed only under a versioned name that ODPI-C does not try.
    QVERIFY(m_homeWithNewerName.isValid());
    QVERIFY(QDir(m_homeWithNewerName.path()).mkdir("lib"));
    QVERIFY(QFile::link(QStringLiteral(STANDIN_HOME "/lib/libclntsh.so"),
                        m_homeWithNewerName.filePath("lib/libclntsh.so.23.1")));
}

void tst_OciLoad::searches_data()
{
    QTest::addColumn<QString>("oracleHome"); // null: unset
    QTest::addColumn<QString>("exactMessage");
    QTest::addColumn<QStringList>("mentions");
    QTest::addColumn<bool>("connects");

    const QString notElfPath = m_homeWithoutElf.filePath("lib/libclntsh.so");
    const QString brokenPath = QStringLiteral(STANDIN_BROKEN_HOME "/lib/libclntsh.so");

    QTest::newRow("ORACLE_HOME unset") << QString() << noLibrary << QStringList() << false;
    QTest::newRow("ORACLE_HOME without a client") << m_emptyHome.path() << noLibrary << QStringList() << false;
    QTest::newRow("a file that is not a library")
        << m_homeWithoutElf.path() << QString() << QStringList{notElfPath} << false;
    QTest::newRow("a library whose dependency is missing")
        << QStringLiteral(HOME_MISSING_DEPENDENCY) << QString()
        << QStringList{QStringLiteral(HOME_MISSING_DEPENDENCY "/lib/libclntsh.so"), "libmissing_library.so"} << false;
    QTest::newRow("a library without OCIStmtFetch2")
        << QStringLiteral(STANDIN_BROKEN_HOME) << QString() << QStringList{brokenPath, "OCIStmtFetch2"} << false;
    QTest::newRow("a name ODPI-C does not load")
        << m_homeWithNewerName.path() << QString()
        << QStringList{m_homeWithNewerName.filePath("lib/libclntsh.so.23.1"),
                       "add a link " + m_homeWithNewerName.filePath("lib/libclntsh.so")}
        << false;
    QTest::newRow("the stand-in") << QStringLiteral(STANDIN_HOME) << QString() << QStringList() << true;
    QTest::newRow("stays loaded") << QStringLiteral(STANDIN_BROKEN_HOME) << QString() << QStringList() << true;
}

void tst_OciLoad::searches()
{
    QFETCH(QString, oracleHome);
    QFETCH(QString, exactMessage);
    QFETCH(QStringList, mentions);
    QFETCH(bool, connects);

    if (oracleHome.isNull())
        qunsetenv("ORACLE_HOME");
    else
        qputenv("ORACLE_HOME", oracleHome.toLocal8Bit());

    SessionHolder session;
    QString message;
    try {
        session.open({QStringLiteral("system"), QStringLiteral("manager"), QString(), 0});
    } catch (const Failure &failure) {
        message = QString::fromStdString(failure.what());
    }
    QCOMPARE(session.isOpen(), connects);
    if (connects) {
        QCOMPARE(message, QString());
        session.close();
        return;
    }
    if (!exactMessage.isNull())
        QCOMPARE(message, exactMessage);
    for (const QString &mention : mentions)
        QVERIFY2(message.contains(mention), qPrintable(message));
}

QTEST_GUILESS_MAIN(tst_OciLoad)
#include "tst_ociload.moc"
