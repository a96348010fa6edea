// The window over Oracle Net: a connect along the thin path fills the four
// tabs from the protocol stand-in server with the rows the client library
// shows, and the next click logs off.
#include "MessageBoxCatcher.h"
#include "RoundTrip.h"
#include "ThinServer.h"
#include "WindowFixture.h"

#include <QLineEdit>

class tst_ThinWindow : public WindowFixture
{
    Q_OBJECT

    // The rows each tab shows after a connect along `path` to `database`.
    QList<int> rowsAfterConnect(ClientPath path, const QString &database)
    {
        form->useClientPathForThisRun(path);
        control<QLineEdit>("txtBD")->setText(database);
        control<QLineEdit>("txtContrasena")->setText(QStringLiteral("manager"));
        button()->click();
        if (!roundTripEnded(form) || button()->text() != QStringLiteral("Desc&onectar"))
            return {};
        QList<int> rows;
        for (const char *grid : {"tablaTablespaces", "tablaFicherosDatos", "tablaConexionesProgramas",
                                  "tablaConexionesUsuarios"})
            rows.append(shownRows(grid));
        button()->click();
        if (!roundTripEnded(form) || button()->text() != QStringLiteral("C&onectar"))
            return {};
        return rows;
    }

private slots:
    void connectFillsTheFourTabs()
    {
        const ThinServer server;
        MessageBoxCatcher box;
        const QList<int> library = rowsAfterConnect(ClientPath::Library, QStringLiteral("TORVELAN"));
        const QList<int> thin = rowsAfterConnect(ClientPath::Thin, server.easyConnect());
        QCOMPARE(box.shown, 0);
        QCOMPARE(library.size(), 4);
        QVERIFY(!library.contains(0));
        QCOMPARE(thin, library);
        QVERIFY(server.waitFor(QStringLiteral("logoff")));
    }
};

QTEST_MAIN(tst_ThinWindow)
#include "tst_thinwindow.moc"
