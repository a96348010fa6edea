// ODPI-C and libcrypto are loaded at the first connect along their path, so
// a machine without one learns it there, in words that name the library.
// The process's loader path holds stand-ins of both: a libodpic.so.4 that
// offers none of ODPI-C's functions and a libcrypto.so.3 whose dependency
// is missing. A failed load leaves nothing behind: the next click fails alike.
#include "Failure.h"
#include "SessionHolder.h"

#include <QTest>

class tst_MissingLibraries : public QObject
{
    Q_OBJECT

private slots:
    void connectNamesTheLibrary_data();
    void connectNamesTheLibrary();
};

void tst_MissingLibraries::connectNamesTheLibrary_data()
{
    QTest::addColumn<ClientPath>("path");
    QTest::addColumn<QString>("message");

    QTest::newRow("client library: ODPI-C without its functions")
        << ClientPath::Library
        << QStringLiteral(
               "ODPI-C (libodpic.so.4) no ofrece dpiContext_createWithParams, dpiContext_initCommonCreateParams, "
               "dpiContext_getError, dpiConn_create, dpiConn_setCallTimeout, dpiConn_breakExecution, "
               "dpiConn_prepareStmt, dpiConn_newVar, dpiConn_close, dpiConn_release, dpiStmt_setFetchArraySize, "
               "dpiStmt_setPrefetchRows, dpiStmt_execute, dpiStmt_getQueryInfo, dpiStmt_define, dpiStmt_fetchRows, "
               "dpiStmt_release, dpiVar_release, que el programa necesita: hace falta ODPI-C 4.6.0 o posterior");
    QTest::newRow("thin: libcrypto without its dependency")
        << ClientPath::Thin
        << QStringLiteral("No se puede conectar sin el cliente de Oracle: falta libcrypto de OpenSSL (paquete "
                          "libssl3), con la que se cifra la contraseña: libmissing_library.so: cannot open shared "
                          "object file: No such file or directory");
}

void tst_MissingLibraries::connectNamesTheLibrary()
{
    QFETCH(ClientPath, path);
    QFETCH(QString, message);

    for (int click = 0; click < 2; ++click) {
        SessionHolder session;
        QString failure;
        try {
            session.open({QStringLiteral("system"), QStringLiteral("manager"), QStringLiteral("localhost:1/XE"), 0,
                          path});
        } catch (const Failure &caught) {
            failure = QString::fromStdString(caught.what());
        }
        QVERIFY(!session.isOpen());
        QCOMPARE(failure, message);
    }
}

QTEST_GUILESS_MAIN(tst_MissingLibraries)
#include "tst_missinglibraries.moc"
