// A machine without the Oracle client: the click says which libraries it
// looked for, and the next click looks again (here: after ORACLE_HOME points
// at the stand-in).
#include "ConnectionToggle.h"
#include "DatabaseMonitor.h"
#include "Failure.h"
#include "FakePanel.h"

#include <QTest>

class tst_MissingClient : public QObject
{
    Q_OBJECT

private slots:
    void everyClickTriesToLoadTheLibrary()
    {
        DatabaseMonitor monitor;
        FakePanel panel;
        const QString expected = QStringLiteral(
            "No dynamic library from the list libclntsh.so, libclntsh.so.23.1, libclntsh.so.21.1, "
            "libclntsh.so.19.1, libclntsh.so.18.1, libclntsh.so.12.1, libclntsh.so.11.1 found");

        for (int attempt = 0; attempt < 2; ++attempt) {
            QCOMPARE(click(monitor, panel), "0|" + expected);
            QCOMPARE(panel.caption, connectCaption);
            QVERIFY(!monitor.conexionBD().isConnected());
        }

        qputenv("ORACLE_HOME", qgetenv("STANDIN_HOME"));
        QCOMPARE(click(monitor, panel), QString());
        QCOMPARE(panel.caption, disconnectCaption);
        QVERIFY(monitor.views().back()->query().isActive());
    }
};

QTEST_GUILESS_MAIN(tst_MissingClient)
#include "tst_missingclient.moc"
