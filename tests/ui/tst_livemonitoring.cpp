// The window while round trips run on the monitor's worker: it stays live and
// says what runs, the button does what its caption says and Escape cancels,
// closing it ends at once (a slow logoff included), F5 and the auto-refresh
// run the views again (a failing auto-refresh without a box), the tabs of
// failed views are marked, and a grid keeps its place.
#include "HistoryStatements.h"
#include "MessageBoxCatcher.h"
#include "RoundTrip.h"
#include "Texts.h"
#include "UnidadMenuPrincipal.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTime>
#include <QTimer>

class tst_LiveMonitoring : public WindowFixture
{
    Q_OBJECT

    QString busyText() const { return control<QLabel>("busyIndicator")->text(); }
    int sessionRows() const { return shownRows("tablaConexionesUsuarios"); }

    void connectNow()
    {
        button()->click();
        QVERIFY(roundTripEnded(form));
        QCOMPARE(button()->text(), QStringLiteral("Desc&onectar"));
    }

private slots:
    void init()
    {
        openWindow();
        control<QLineEdit>("txtContrasena")->setText("manager");
    }

    void cleanup()
    {
        delete form;
        // A logon abandoned by a cancel or a close is undone on the worker.
        QTRY_COMPARE_WITH_TIMEOUT(standinCounts().liveHandles, 0, 10000);
        QCOMPARE(standinCounts().liveSessions, 0);
        VERIFY_STANDIN_RELEASED();
    }

    // While the attach sleeps the window repaints, switches tabs and says
    // what runs; the panel cannot be edited until it ends.
    void staysLiveDuringSlowAttach()
    {
        QCOMPARE(standinConfigure("attachDelayMs=1000"), 0);
        button()->click();
        QCOMPARE(busyText(), Texts::connecting());
        QVERIFY(control<QWidget>("busyBar")->isVisible());
        QVERIFY(control<QLineEdit>("txtUsuario")->isReadOnly());
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
        ticker.start(10);
        auto *tab = control<QTabWidget>("tab");
        tab->setCurrentIndex(2);
        QCOMPARE(tab->currentIndex(), 2);
        QVERIFY(roundTripEnded(form));
        QVERIFY2(ticks >= 20, QByteArray::number(ticks).constData());
        QCOMPARE(button()->text(), QStringLiteral("Desc&onectar"));
        QVERIFY(!control<QWidget>("busyBar")->isVisible());
        QVERIFY(!control<QLineEdit>("txtUsuario")->isReadOnly());
        QCOMPARE(tab->currentIndex(), 2);
        QVERIFY(!control<QLabel>("lastRefresh")->text().isEmpty());
    }

    // Escape during a slow fetch: the statement is broken off, the connect
    // ends closed, and no box says anything.
    void escapeCancels()
    {
        QCOMPARE(standinConfigure("fetchDelayMs:v$session=60000"), 0);
        MessageBoxCatcher box;
        button()->click();
        QTRY_VERIFY_WITH_TIMEOUT(standinCounts().fetch > 0 && standinCounts().execute >= 3, 10000);
        QTest::keyClick(control<QLineEdit>("txtUsuario"), Qt::Key_Escape);
        QCOMPARE(busyText(), QString());
        QCOMPARE(button()->text(), QStringLiteral("C&onectar"));
        QCOMPARE(sessionRows(), 0);
        QTRY_COMPARE(standinCounts().liveSessions, 0);
        QCOMPARE(standinCounts().breaks, 1);
        QTest::qWait(50);
        QCOMPARE(box.shown, 0);
    }

    // Closing the window during a round trip ends it within a second, with
    // no box, whether a statement or an attach is running.
    void closingDuringRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("faults");
        QTest::newRow("slow fetch") << QByteArray("fetchDelayMs:v$session=60000");
        QTest::newRow("slow attach") << QByteArray("attachDelayMs=2500");
    }

    void closingDuringRoundTrip()
    {
        QFETCH(QByteArray, faults);
        QCOMPARE(standinConfigure(faults.constData()), 0);
        MessageBoxCatcher box;
        button()->click();
        QTest::qWait(100);
        QElapsedTimer timer;
        timer.start();
        form->close();
        QTRY_VERIFY(form.isNull());
        QVERIFY2(timer.elapsed() < 1000, QByteArray::number(timer.elapsed()).constData());
        QCOMPARE(box.shown, 0);
    }

    // Closing the window with a session open hands the logoff to the worker:
    // the window goes within a second however slow the logoff, no client call
    // waits on this thread, and the session still ends.
    void closingWithSlowLogoff()
    {
        connectNow();
        QCOMPARE(standinConfigure("sessionEndDelayMs=3000"), 0);
        MessageBoxCatcher box;
        QElapsedTimer timer;
        timer.start();
        form->close();
        QTRY_VERIFY(form.isNull());
        QVERIFY2(timer.elapsed() < 1000, QByteArray::number(timer.elapsed()).constData());
        QCOMPARE(standinCounts().sessionEnd, 1L); // begun on the worker, still under way
        QCOMPARE(standinCounts().liveSessions, 1L);
        QTRY_COMPARE_WITH_TIMEOUT(standinCounts().liveSessions, 0L, 10000);
        QCOMPARE(box.shown, 0);
    }

    // The button does what its caption says. Connecting, it reads
    // "C&onectar" and a click cancels; connected and refreshing, it reads
    // "Desc&onectar" and a click breaks the refresh and closes the session.
    // Either way the window ends closed, its grids empty, with no box.
    void buttonDoesWhatItsCaptionSays_data()
    {
        QTest::addColumn<bool>("refreshing");
        QTest::addColumn<QByteArray>("faults");
        QTest::addColumn<QString>("caption");
        // A call counted is a call waiting, so the click finds it running.
        QTest::newRow("connecting") << false << QByteArray("attachDelayMs=1500") << "C&onectar";
        QTest::newRow("refreshing") << true << QByteArray("executeDelayMs:v$session=60000") << "Desc&onectar";
    }
    void buttonDoesWhatItsCaptionSays()
    {
        QFETCH(bool, refreshing);
        QFETCH(QByteArray, faults);
        QFETCH(QString, caption);
        if (refreshing)
            connectNow();
        // The refresh's three views before the slow sessions view.
        const long executesBefore = standinCounts().execute + 3;
        QCOMPARE(standinConfigure(faults.constData()), 0);
        MessageBoxCatcher box;
        if (refreshing)
            QTest::keyClick(form, Qt::Key_F5);
        else
            button()->click();
        QTRY_VERIFY_WITH_TIMEOUT(refreshing ? standinCounts().execute >= executesBefore : standinCounts().attach >= 1,
                                 10000);
        QVERIFY(!busyText().isEmpty());
        QCOMPARE(button()->text(), caption);

        button()->click();
        QVERIFY(roundTripEnded(form));
        QCOMPARE(button()->text(), QStringLiteral("C&onectar"));
        for (const char *grid : {"tablaTablespaces", "tablaFicherosDatos", "tablaConexionesProgramas",
                                 "tablaConexionesUsuarios"})
            QCOMPARE(shownRows(grid), 0);
        QTRY_COMPARE_WITH_TIMEOUT(standinCounts().liveSessions, 0L, 10000);
        QCOMPARE(standinCounts().breaks, refreshing ? 1L : 0L);
        QCOMPARE(box.shown, 0);
    }

    // F5 runs the four views again on the same session and shows what
    // changed; the current row stays where it was.
    void f5ShowsChangedData()
    {
        connectNow();
        QCOMPARE(sessionRows(), 20);
        auto *grid = control<QTableView>("tablaConexionesUsuarios");
        grid->setCurrentIndex(grid->model()->index(7, 1));
        standinReset();
        QCOMPARE(standinConfigure("sessions=30"), 0);
        QTest::keyClick(form, Qt::Key_F5);
        QVERIFY(roundTripEnded(form));
        QCOMPARE(sessionRows(), 30);
        // The four views, then the history's samples of them.
        QCOMPARE(standinCounts().execute, 4 + HistoryStatements::statementsPerRefresh);
        QCOMPARE(standinCounts().logon, 0);
        QCOMPARE(grid->currentIndex().row(), 7);
        QCOMPARE(grid->currentIndex().column(), 1);
    }

    // A view that fails gets the failure's mark on its tab whether the
    // round trip was a connect or F5; a view after it with rows from before
    // gets the stale mark, one with no rows none.
    void failedViewIsMarked_data()
    {
        QTest::addColumn<bool>("onConnect");
        QTest::newRow("connect") << true;
        QTest::newRow("F5") << false;
    }
    void failedViewIsMarked()
    {
        QFETCH(bool, onConnect);
        auto *tabs = control<QTabWidget>("tab");
        const auto tipOf = [&](const char *grid) {
            return tabs->tabToolTip(tabs->indexOf(control<QTableView>(grid)->parentWidget()));
        };
        MessageBoxCatcher box;
        if (!onConnect)
            connectNow();
        QCOMPARE(standinConfigure("execute:v$datafile=942"), 0);
        if (onConnect)
            button()->click();
        else
            QTest::keyClick(form, Qt::Key_F5);
        QVERIFY(roundTripEnded(form));
        QTRY_COMPARE(box.shown, 1);
        QCOMPARE(button()->text(), QStringLiteral("Desc&onectar"));
        QCOMPARE(tipOf("tablaTablespaces"), QString());
        QVERIFY2(tipOf("tablaFicherosDatos").startsWith(QStringLiteral("La actualización de las ")),
                 qPrintable(tipOf("tablaFicherosDatos")));
        if (onConnect)
            QCOMPARE(tipOf("tablaConexionesProgramas"), QString());
        else
            QVERIFY(tipOf("tablaConexionesProgramas").startsWith(QStringLiteral("Filas de las ")));
    }

    // The auto-refresh runs on its own and keeps watching: a failing view
    // turns the corner's time into the failure's number (its text in the
    // tooltip) and marks its tab, no box stops it, and the next interval
    // fills the views again.
    void autoRefreshKeepsWatching()
    {
        connectNow();
        auto *interval = control<QComboBox>("refreshInterval");
        auto *time = control<QLabel>("lastRefresh");
        auto *tabs = control<QTabWidget>("tab");
        const int dataFilesTab = tabs->indexOf(control<QTableView>("tablaFicherosDatos")->parentWidget());
        QCOMPARE(interval->currentData().toInt(), 0);
        QCOMPARE(standinConfigure("execute:v$datafile=942"), 0);
        MessageBoxCatcher box;
        interval->setCurrentIndex(1); // every 5 s
        QTRY_COMPARE_WITH_TIMEOUT(time->text(), QStringLiteral("ORA-00942"), 10000);
        QVERIFY2(time->toolTip().contains("ORA-00942: table or view does not exist"), qPrintable(time->toolTip()));
        QVERIFY2(time->toolTip().contains("lo intenta de nuevo a las "), qPrintable(time->toolTip()));
        QVERIFY(tabs->tabToolTip(dataFilesTab).startsWith(QStringLiteral("La actualización de las ")));
        QCOMPARE(interval->currentData().toInt(), 5);
        QCOMPARE(button()->text(), QStringLiteral("Desc&onectar"));

        QCOMPARE(standinConfigure(""), 0);
        QTRY_VERIFY_WITH_TIMEOUT(QTime::fromString(time->text(), QStringLiteral("HH:mm:ss")).isValid(), 10000);
        QCOMPARE(tabs->tabToolTip(dataFilesTab), QString());
        QVERIFY(!time->toolTip().contains("ORA-00942"));
        QCOMPARE(box.shown, 0);
        QCOMPARE(interval->currentData().toInt(), 5);
    }

    // F5 still reports its failure in the box and stops auto-refresh, as a
    // click or a connect does.
    void f5FailureStillInBox()
    {
        connectNow();
        auto *interval = control<QComboBox>("refreshInterval");
        interval->setCurrentIndex(4); // every 60 s: F5 comes first
        QCOMPARE(standinConfigure("execute:v$datafile=942"), 0);
        MessageBoxCatcher box;
        QTest::keyClick(form, Qt::Key_F5);
        QVERIFY(roundTripEnded(form));
        QTRY_COMPARE(box.shown, 1);
        QVERIFY2(box.text.contains("ORA-00942"), qPrintable(box.text));
        QCOMPARE(interval->currentData().toInt(), 0);
        QCOMPARE(button()->text(), QStringLiteral("Desc&onectar"));
    }
};

QTEST_MAIN(tst_LiveMonitoring)
#include "tst_livemonitoring.moc"
