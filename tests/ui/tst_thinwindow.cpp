// The window over Oracle Net: a connect along the thin path fills the four
// tabs and the session activity window (its grid, a session's statement
// text) from the protocol stand-in server as the client library fills them,
// and the next click logs off.
#include "MessageBoxCatcher.h"
#include "RoundTrip.h"
#include "Texts.h"
#include "ThinServer.h"
#include "WindowFixture.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>

class tst_ThinWindow : public WindowFixture
{
    Q_OBJECT

    struct Shown
    {
        QList<int> rows;     // of each tab
        QStringList activity; // every cell of the activity grid, row after row
        QString statement;    // SID 142's, the sample chain's blocker
    };

    // What the window shows after a connect along `path` to `database`.
    Shown shownAfterConnect(ClientPath path, const QString &database)
    {
        form->useClientPathForThisRun(path);
        control<QLineEdit>("txtBD")->setText(database);
        control<QLineEdit>("txtContrasena")->setText(QStringLiteral("manager"));
        button()->click();
        if (!roundTripEnded(form) || button()->text() != QStringLiteral("Desc&onectar"))
            return {};
        Shown shown;
        for (const char *grid : {"tablaTablespaces", "tablaFicherosDatos", "tablaConexionesProgramas",
                                  "tablaConexionesUsuarios"})
            shown.rows.append(shownRows(grid));

        form->findChild<QAction *>(QStringLiteral("abrirActividad"))->trigger();
        auto *grid = form->findChild<QTableView *>(QStringLiteral("tablaActividadSesiones"));
        if (!grid || !QTest::qWaitFor([grid] { return grid->model() && grid->model()->rowCount() > 0; }))
            return {};
        const QAbstractItemModel *model = grid->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column)
                shown.activity << model->index(row, column).data().toString();
            if (model->index(row, 0).data().toString() == QStringLiteral("142"))
                grid->setCurrentIndex(model->index(row, 2));
        }
        const auto *text = form->findChild<QPlainTextEdit *>(QStringLiteral("sentenciaSesion"));
        if (!QTest::qWaitFor([text] {
                return text->toPlainText() != Texts::noSessionSelected()
                    && text->toPlainText() != Texts::readingStatement();
            }))
            return {};
        shown.statement = text->toPlainText();

        button()->click();
        if (!roundTripEnded(form) || button()->text() != QStringLiteral("C&onectar"))
            return {};
        // The activity window went with the session.
        if (!QTest::qWaitFor([this] { return !form->findChild<QTableView *>(QStringLiteral("tablaActividadSesiones")); }))
            return {};
        return shown;
    }

private slots:
    void connectFillsTheWindows()
    {
        const ThinServer server;
        MessageBoxCatcher box;
        const Shown library = shownAfterConnect(ClientPath::Library, QStringLiteral("TORVELAN"));
        const Shown thin = shownAfterConnect(ClientPath::Thin, server.easyConnect());
        QCOMPARE(box.shown, 0);
        QCOMPARE(library.rows.size(), 4);
        QVERIFY(!library.rows.contains(0));
        QCOMPARE(thin.rows, library.rows);
        QCOMPARE(library.activity.size(), 10 * 15);
        QCOMPARE(thin.activity, library.activity);
        QVERIFY(library.statement.contains(QLatin1Char('\n')));
        QCOMPARE(thin.statement, library.statement);
        QVERIFY(server.waitFor(QStringLiteral("logoff")));
    }
};

QTEST_MAIN(tst_ThinWindow)
#include "tst_thinwindow.moc"
