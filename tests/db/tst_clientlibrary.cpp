// A client library that loads but whose context cannot be created, run in a
// process of its own with an empty loader path and without the stand-in
// linked in, so that the library is mapped only while someone holds it open.
#include "library/ClientLibrary.h"
#include "Failure.h"

#include <QTest>
#include <dlfcn.h>

class tst_ClientLibrary : public QObject
{
    Q_OBJECT

private slots:
    void failedContextLeavesTheLibraryClosed();
};

// The stand-in reads its faults when it loads. Reporting a release older
// than ODPI-C accepts makes the context fail after the library was found, so
// everything that opened it must have closed it again; the next search then
// loads it afresh, without the fault.
void tst_ClientLibrary::failedContextLeavesTheLibraryClosed()
{
    const QByteArray library = STANDIN_HOME "/lib/libclntsh.so";
    QVERIFY(qgetenv("LD_LIBRARY_PATH").isEmpty());
    qputenv("ORACLE_HOME", STANDIN_HOME);
    qputenv("STANDIN_OCI_FAULTS", "clientVersion=11.1");

    std::string failure;
    try {
        ClientLibrary::context();
    } catch (const Failure &refused) {
        failure = refused.message();
    }
    QVERIFY2(failure.starts_with("SQL Error: DPI-1050: "), failure.c_str());
    void *stillOpen = dlopen(library.constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (stillOpen)
        dlclose(stillOpen);
    QVERIFY(!stillOpen);

    qunsetenv("STANDIN_OCI_FAULTS");
    QVERIFY(ClientLibrary::context());
}

QTEST_GUILESS_MAIN(tst_ClientLibrary)
#include "tst_clientlibrary.moc"
