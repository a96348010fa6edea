// The path to the server as a user chooses it in the window: the tab-bar
// corner's context menu, remembered between runs, the command line's choice
// for one run, the corner's tooltips naming the path of the open session and
// offering the menu only where a right click opens it.
// Against the client-library stand-in: a connect is observed as it starts,
// when the corner takes the path the connection logs on with.
#include "LiveControls.h"
#include "MessageBoxCatcher.h"
#include "RoundTrip.h"
#include "Texts.h"
#include "WindowFixture.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

class tst_ClientPath : public WindowFixture
{
    Q_OBJECT

    LiveControls *corner() const { return form->findChild<LiveControls *>(); }
    QAction *choice(const char *name) const { return form->findChild<QAction *>(QString::fromLatin1(name)); }

    // Which path the time's tooltip names: "library", "thin", or "" for none.
    QString namedPath() const
    {
        const QString tip = control<QLabel>("lastRefresh")->toolTip();
        if (tip.contains(Texts::thinPathTip()))
            return QStringLiteral("thin");
        return tip.contains(Texts::libraryPathTip()) ? QStringLiteral("library") : QString();
    }

    // The path the next connect takes, as the corner names it when the
    // connect starts. A wrong password ends the attempt with one box on
    // either path.
    QString pathOfNextConnect()
    {
        MessageBoxCatcher box;
        control<QLineEdit>("txtContrasena")->setText(QStringLiteral("wrong"));
        button()->click();
        const QString named = namedPath();
        if (!roundTripEnded(form))
            return QStringLiteral("still connecting");
        if (button()->text() != QStringLiteral("C&onectar") || box.shown != 1 || !namedPath().isEmpty())
            return QStringLiteral("not one failed connect");
        return named;
    }

    void reopenWindow()
    {
        delete form;
        form = new TformMenuPrincipal;
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form));
    }

private slots:
    void menuChoosesAndRemembers()
    {
        QVERIFY(choice("libraryPathChoice")->isChecked());
        QCOMPARE(pathOfNextConnect(), QStringLiteral("library"));

        // The menu opens on any of the corner's controls and offers both paths.
        auto *time = control<QLabel>("lastRefresh");
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), time->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(time, &event);
        auto *menu = control<QMenu>("clientPathMenu");
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(menu->actions().contains(choice("thinPathChoice")));
        QVERIFY(menu->actions().contains(choice("libraryPathChoice")));
        choice("thinPathChoice")->trigger();
        menu->close();

        QVERIFY(choice("thinPathChoice")->isChecked());
        QVERIFY(!choice("libraryPathChoice")->isChecked());
        QCOMPARE(pathOfNextConnect(), QStringLiteral("thin"));
        QCOMPARE(QSettings().value(QStringLiteral("connection/path")).toString(), QStringLiteral("thin"));

        reopenWindow();
        QVERIFY(choice("thinPathChoice")->isChecked());
        QCOMPARE(pathOfNextConnect(), QStringLiteral("thin"));

        choice("libraryPathChoice")->trigger();
        reopenWindow();
        QVERIFY(choice("libraryPathChoice")->isChecked());
        QCOMPARE(pathOfNextConnect(), QStringLiteral("library"));
    }

    // A control whose tooltip offers the right-click menu opens it on a
    // right click; one where a right click does nothing does not offer it.
    void tipOffersMenuWhereItOpens_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("connected");
        for (const bool connected : {false, true}) {
            const char *state = connected ? "connected" : "not connected";
            QTest::addRow("time, %s", state) << QStringLiteral("lastRefresh") << connected;
            QTest::addRow("refresh button, %s", state) << QStringLiteral("refreshButton") << connected;
            QTest::addRow("interval, %s", state) << QStringLiteral("refreshInterval") << connected;
        }
    }
    void tipOffersMenuWhereItOpens()
    {
        QFETCH(QString, name);
        QFETCH(bool, connected);
        if (connected) {
            control<QLineEdit>("txtContrasena")->setText(QStringLiteral("manager"));
            button()->click();
            QVERIFY(roundTripEnded(form));
            QCOMPARE(button()->text(), QStringLiteral("Desc&onectar"));
        }
        auto *clicked = form->findChild<QWidget *>(name);
        QVERIFY(clicked);
        QTest::qWait(100);
        auto *menu = control<QMenu>("clientPathMenu");
        // Through the window, as the platform delivers it: Qt makes the context menu event.
        QTest::mouseClick(form->windowHandle(), Qt::RightButton, {}, clicked->mapTo(form, QPoint(4, 4)));
        QTest::qWait(100);
        const bool opened = menu->isVisible();
        menu->close();
        QCOMPARE(clicked->toolTip().contains(Texts::clientPathMenuTip()), opened);
    }

    // --thin: the run uses thin mode over a remembered client library, and
    // the remembered choice stays for the runs after it.
    void commandLineWinsForItsRun()
    {
        choice("libraryPathChoice")->trigger();
        form->useClientPathForThisRun(ClientPath::Thin);
        QVERIFY(choice("thinPathChoice")->isChecked());
        QCOMPARE(pathOfNextConnect(), QStringLiteral("thin"));

        reopenWindow();
        QVERIFY(choice("libraryPathChoice")->isChecked());
        QCOMPARE(pathOfNextConnect(), QStringLiteral("library"));
    }

    // The open session's path is named by the corner's time and refresh
    // button, and nothing moves; a choice made meanwhile waits for the next
    // connect.
    void cornerNamesTheSessionsPath()
    {
        QTabBar *bar = control<QTabWidget>("tab")->tabBar();
        QTest::qWait(100);
        const QSize cornerSize = corner()->size();
        const QRect lastTab = bar->tabRect(bar->count() - 1);
        QCOMPARE(namedPath(), QString());

        control<QLineEdit>("txtContrasena")->setText(QStringLiteral("manager"));
        button()->click();
        QVERIFY(roundTripEnded(form));
        QCOMPARE(button()->text(), QStringLiteral("Desc&onectar"));
        QTest::qWait(100);
        QCOMPARE(control<QLabel>("lastRefresh")->toolTip(),
                 QStringList({Texts::lastRefreshTip(), Texts::libraryPathTip(), Texts::clientPathMenuTip()}).join(u'\n'));
        QVERIFY(control<QToolButton>("refreshButton")->toolTip().contains(Texts::libraryPathTip()));
        QCOMPARE(corner()->size(), cornerSize);
        QCOMPARE(bar->tabRect(bar->count() - 1), lastTab);

        choice("thinPathChoice")->trigger();
        QCOMPARE(namedPath(), QStringLiteral("library"));
        QTest::keyClick(form, Qt::Key_F5);
        QVERIFY(roundTripEnded(form));
        QCOMPARE(namedPath(), QStringLiteral("library"));

        button()->click();
        QVERIFY(roundTripEnded(form));
        QCOMPARE(button()->text(), QStringLiteral("C&onectar"));
        QCOMPARE(namedPath(), QString());
        QCOMPARE(corner()->size(), cornerSize);
    }
};

QTEST_MAIN(tst_ClientPath)
#include "tst_clientpath.moc"
