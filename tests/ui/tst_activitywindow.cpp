// The session activity window inside the real main window, against the
// stand-in's sample instance: when it opens and closes, its grid against the
// sample cell for cell, where it opens, background processes, the blocking
// marks and the "Solo bloqueos" tree, the statement text of the selection, a
// user who may not read V$SESSION, and what a refresh costs.
#include "ActivityQueries.h"
#include "ActivityWindow.h"
#include "CellText.h"
#include "HistoryStatements.h"
#include "MessageBoxCatcher.h"
#include "RoundTrip.h"
#include "Texts.h"
#include "WindowFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QSignalSpy>
#include <QTreeView>

class tst_ActivityWindow : public WindowFixture
{
    Q_OBJECT

    ActivityWindow *activityWindow() const { return form->findChild<ActivityWindow *>(); }
    QTableView *activityGrid() const { return form->findChild<QTableView *>("tablaActividadSesiones"); }
    QString sqlText() const { return form->findChild<QPlainTextEdit *>("sentenciaSesion")->toPlainText(); }

    void connectNow()
    {
        control<QLineEdit>("txtContrasena")->setText("manager");
        button()->click();
        QVERIFY(roundTripEnded(form));
        QCOMPARE(button()->text(), QStringLiteral("Desc&onectar"));
    }

    // Connected, the window open on its first rows (the sample's ten user sessions).
    void openActivity()
    {
        connectNow();
        QTest::keyClick(form, Qt::Key_D, Qt::ControlModifier);
        QVERIFY(activityWindow());
        QTRY_COMPARE(activityGrid()->model() ? activityGrid()->model()->rowCount() : 0, 10);
    }

    int gridRowOf(const QString &sid) const
    {
        const QAbstractItemModel *model = activityGrid()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data().toString() == sid)
                return row;
        }
        return -1;
    }

    void selectInGrid(const QString &sid)
    {
        const int row = gridRowOf(sid);
        QVERIFY(row >= 0);
        activityGrid()->setCurrentIndex(activityGrid()->model()->index(row, 2));
    }

    static QString poolText(const char *sqlId)
    {
        for (const standin::PooledStatement &statement : standin::sharedPool()) {
            if (statement.sqlId == sqlId)
                return QString::fromStdString(statement.text);
        }
        return {};
    }

    // The sample's v$session as the grid should show it: a DATE as the
    // program writes it, every other cell as the client hands it over.
    static QString expectedCell(const standin::ResultTable &table, std::size_t row, std::size_t column)
    {
        const standin::Cell &cell = table.at(row, column);
        if (std::holds_alternative<std::monostate>(cell))
            return {};
        if (const auto *when = std::get_if<standin::DateTime>(&cell))
            return QDateTime(QDate(when->year, when->month, when->day), QTime(when->hour, when->minute, when->second))
                .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        std::string scratch;
        return QString::fromStdString(std::string(standin::cellText(table.columns[column], cell, scratch)));
    }

private slots:
    void opensOnlyWhileConnectedAndClosesWithSession()
    {
        auto *open = form->findChild<QAction *>("abrirActividad");
        QVERIFY(!open->isEnabled());
        QTest::keyClick(form, Qt::Key_D, Qt::ControlModifier);
        QVERIFY(!activityWindow());

        openActivity();
        QPointer<ActivityWindow> first = activityWindow();
        QVERIFY(first->isVisible());
        QCOMPARE(first->windowTitle(), QStringLiteral("Actividad de sesiones"));
        QVERIFY(!first->isModal());
        // The sessions grids offer it too; one window at a time.
        QVERIFY(control<QTableView>("tablaConexionesUsuarios")->actions().contains(open));
        QVERIFY(control<QTableView>("tablaConexionesProgramas")->actions().contains(open));
        open->trigger();
        QCOMPARE(form->findChildren<ActivityWindow *>().size(), 1);
        QCOMPARE(activityWindow(), first.data());

        // Its size comes back at the next opening.
        first->resize(700, 450);
        first->close();
        QTRY_VERIFY(first.isNull());
        open->trigger();
        QTRY_VERIFY(activityWindow());
        QCOMPARE(activityWindow()->size(), QSize(700, 450));

        button()->click();
        QVERIFY(roundTripEnded(form));
        QTRY_VERIFY(!activityWindow());
        QVERIFY(!open->isEnabled());
    }

    // It opens whole on the main window's screen, at its default size and
    // at the largest remembered one, beside the main window where there is
    // room (ctest runs this at twice the scale too).
    void opensBesideTheMainWindow()
    {
        openActivity();
        const QRect screen = form->screen()->availableGeometry();
        QTRY_VERIFY2(screen.contains(activityWindow()->frameGeometry()),
                     qPrintable(QStringLiteral("%1 x %2 at %3, %4").arg(activityWindow()->frameGeometry().width())
                                    .arg(activityWindow()->frameGeometry().height())
                                    .arg(activityWindow()->x()).arg(activityWindow()->y())));
        QAction *open = form->findChild<QAction *>("abrirActividad");
        activityWindow()->resize(4000, 3000);
        activityWindow()->close();
        QTRY_VERIFY(!activityWindow());
        open->trigger();
        QTRY_VERIFY(activityWindow());
        QTRY_VERIFY(screen.contains(activityWindow()->frameGeometry()));

        // With room to the right of the main window it covers none of it
        // (at twice the scale the main window leaves too little room).
        form->move(screen.topLeft());
        form->resize(screen.width() / 3, form->height());
        const int room = screen.x() + screen.width() - (form->frameGeometry().x() + form->frameGeometry().width());
        if (room < std::max(screen.width() / 2, activityWindow()->minimumSizeHint().width() + 40))
            return;
        activityWindow()->resize(room - 20, screen.height() / 2);
        activityWindow()->close();
        QTRY_VERIFY(!activityWindow());
        open->trigger();
        QTRY_VERIFY(activityWindow());
        QTRY_VERIFY(!activityWindow()->frameGeometry().intersects(form->frameGeometry()));
    }

    // Every user session, then with the check box off every session, each
    // cell as the stand-in's v$session holds it; the last column is the
    // window's own.
    void gridEqualsSample()
    {
        openActivity();
        const standin::ResultTable sample = standin::sessionActivity(standin::sampleSessions(), standin::sampleActivity());
        const std::size_t typeColumn = sample.columns.size() - 1;
        for (const bool hidden : {true, false}) {
            form->findChild<QCheckBox *>("ocultarFondo")->setChecked(hidden);
            const QAbstractItemModel *model = activityGrid()->model();
            QCOMPARE(model->columnCount(), int(typeColumn) + 1);
            for (std::size_t column = 0; column < typeColumn; ++column)
                QCOMPARE(model->headerData(int(column), Qt::Horizontal).toString(),
                         QString::fromStdString(sample.columns[column].name));
            QCOMPARE(model->headerData(int(typeColumn), Qt::Horizontal).toString(), QStringLiteral("Bloqueo"));
            int row = 0;
            for (std::size_t sampleRow = 0; sampleRow < sample.rowCount(); ++sampleRow) {
                if (hidden && expectedCell(sample, sampleRow, typeColumn) == QStringLiteral("BACKGROUND"))
                    continue;
                for (std::size_t column = 0; column < typeColumn; ++column)
                    QCOMPARE(model->index(row, int(column)).data().toString(), expectedCell(sample, sampleRow, column));
                ++row;
            }
            QCOMPARE(model->rowCount(), row);
            QCOMPARE(row, hidden ? 10 : 20);
        }
    }

    // The sample's chain: 142 blocks 151 and 63, 63 blocks 96.
    void blockingMarksAndTree()
    {
        openActivity();
        const QAbstractItemModel *model = activityGrid()->model();
        const auto mark = [&](const char *sid) { return model->index(gridRowOf(sid), 14).data().toString(); };
        QCOMPARE(mark("142"), QStringLiteral("Bloquea a 2 (3 en total)"));
        QCOMPARE(mark("151"), QStringLiteral("Bloqueada por 142"));
        QCOMPARE(mark("63"), QStringLiteral("Bloqueada por 142; bloquea a 1"));
        QCOMPARE(mark("96"), QStringLiteral("Bloqueada por 63"));
        QCOMPARE(mark("35"), QString());

        form->findChild<QCheckBox *>("soloBloqueos")->setChecked(true);
        auto *tree = form->findChild<QTreeView *>("arbolBloqueos");
        QVERIFY(tree->isVisible());
        const QAbstractItemModel *chains = tree->model();
        QCOMPARE(chains->rowCount(), 1);
        const QModelIndex blocker = chains->index(0, 0);
        QCOMPARE(blocker.data().toString(), QStringLiteral("142"));
        QCOMPARE(blocker.siblingAtColumn(5).data().toString(), QStringLiteral("Bloquea a 2 (3 en total)"));
        QCOMPARE(chains->rowCount(blocker), 2);
        const QModelIndex waiter = chains->index(0, 0, blocker);
        QCOMPARE(waiter.data().toString(), QStringLiteral("63"));
        QCOMPARE(chains->index(1, 0, blocker).data().toString(), QStringLiteral("151"));
        QCOMPARE(chains->rowCount(chains->index(1, 0, blocker)), 0);
        QCOMPARE(chains->rowCount(waiter), 1);
        QCOMPARE(chains->index(0, 0, waiter).data().toString(), QStringLiteral("96"));
        QCOMPARE(chains->index(0, 3, waiter).data().toString(), QStringLiteral("enq: TX - row lock contention"));
        QVERIFY(tree->isExpanded(waiter));

        // Two clicks to the blocker's statement: the toggle, then the blocker.
        tree->setCurrentIndex(blocker);
        QTRY_COMPARE(sqlText(), poolText("7h35uxf5uhmm1"));

        // A refresh keeps the current session and the width the user gave a column.
        tree->setColumnWidth(3, 40);
        QSignalSpy refreshed(chains, &QAbstractItemModel::modelReset);
        activityWindow()->findChild<QPushButton *>("actualizarActividad")->click();
        QTRY_COMPARE(refreshed.size(), 1);
        QCOMPARE(tree->columnWidth(3), 40);
        QCOMPARE(tree->currentIndex().data().toString(), QStringLiteral("142"));
    }

    // Read once the selection settles; a session that runs nothing reads nothing.
    void sqlTextFollowsSelection()
    {
        openActivity();
        auto *text = form->findChild<QPlainTextEdit *>("sentenciaSesion");
        QVERIFY(text->isReadOnly());
        QVERIFY(text->textInteractionFlags() & Qt::TextSelectableByMouse);
        // The statement reads in columns: a narrow, a wide and the widest
        // letter take the same room (whatever the font says of its pitch).
        const QFontMetrics metrics = text->fontMetrics();
        const int advance = metrics.horizontalAdvance(QString(10, u'M'));
        QCOMPARE(metrics.horizontalAdvance(QString(10, u'i')), advance);
        QCOMPARE(metrics.horizontalAdvance(QString(10, u'W')), advance);
        QCOMPARE(sqlText(), Texts::noSessionSelected());

        selectInGrid("151");
        QTRY_COMPARE(sqlText(), poolText("b6usrg82hwsa3"));
        standinReset();
        selectInGrid("35");
        QTRY_COMPARE(sqlText(), QStringLiteral("sin sentencia"));
        QCOMPARE(standinCounts().execute, 0L);
        // Longer than one piece of the view, with a line break in it.
        selectInGrid("142");
        QTRY_COMPARE(sqlText(), poolText("7h35uxf5uhmm1"));
        QVERIFY(poolText("7h35uxf5uhmm1").size() > 64);
        // Texts the user may not read say so in their place.
        QCOMPARE(standinConfigure("execute:v$sqltext=1031"), 0);
        selectInGrid("96");
        QTRY_COMPARE(sqlText(), Texts::viewNotReadable(QStringLiteral("V$SQLTEXT_WITH_NEWLINES")));
    }

    // The window's own refresh failing otherwise: one box, the rows kept.
    void ownRefreshFailure()
    {
        openActivity();
        MessageBoxCatcher box;
        QCOMPARE(standinConfigure("execute:blocking_session=4030"), 0);
        activityWindow()->findChild<QPushButton *>("actualizarActividad")->click();
        QTRY_COMPARE(box.shown, 1);
        QVERIFY(box.text.contains(QStringLiteral("ORA-04030")));
        QCOMPARE(activityGrid()->model()->rowCount(), 10);
        QTest::qWait(100);
        QCOMPARE(box.shown, 1);
    }

    // One message in the window, no box; the main window goes on refreshing.
    void missingPrivilege()
    {
        MessageBoxCatcher box;
        connectNow();
        QCOMPARE(standinConfigure("execute:blocking_session=1031"), 0);
        QTest::keyClick(form, Qt::Key_D, Qt::ControlModifier);
        auto *message = form->findChild<QLabel *>("mensajeActividad");
        QTRY_VERIFY(message->isVisible());
        QCOMPARE(message->text(), Texts::viewNotReadable(QStringLiteral("V$SESSION")));
        QVERIFY(message->text().contains(QStringLiteral("SELECT_CATALOG_ROLE")));

        const QString before = control<QLabel>("lastRefresh")->text();
        QTest::qWait(1100); // the corner shows seconds
        QTest::keyClick(form, Qt::Key_F5);
        QVERIFY(roundTripEnded(form));
        QVERIFY(control<QLabel>("lastRefresh")->text() != before);
        QVERIFY(message->isVisible());
        QCOMPARE(shownRows("tablaConexionesUsuarios"), 20);
        QCOMPARE(box.shown, 0);
    }

    // F5 runs the four views and the sessions statement on the open session,
    // and the selected session's text when it has a statement.
    void refreshCost_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<long>("executes");
        // The four views and the sessions, the selected session's text, and
        // the history's samples.
        const long history = HistoryStatements::statementsPerRefresh;
        QTest::newRow("nothing selected") << QString() << 5L + history;
        QTest::newRow("a session with a statement") << QStringLiteral("142") << 6L + history;
        QTest::newRow("a session without one") << QStringLiteral("35") << 5L + history;
    }

    void refreshCost()
    {
        QFETCH(QString, selected);
        QFETCH(long, executes);
        openActivity();
        if (!selected.isEmpty()) {
            selectInGrid(selected);
            QTRY_VERIFY(sqlText() != Texts::noSessionSelected() && sqlText() != Texts::readingStatement());
        }
        QTest::qWait(ActivityWindow::settleMs * 2);
        standinReset();
        QTest::keyClick(form, Qt::Key_F5);
        QVERIFY(roundTripEnded(form));
        QTest::qWait(ActivityWindow::settleMs * 2);
        QCOMPARE(standinCounts().execute, executes);
        QCOMPARE(standinCounts().logon, 0L);
        QCOMPARE(standinCounts().attach, 0L);

        // F5 in the activity window refreshes both as well.
        standinReset();
        QTest::keyClick(activityWindow(), Qt::Key_F5);
        QVERIFY(roundTripEnded(form));
        QTest::qWait(ActivityWindow::settleMs * 2);
        QCOMPARE(standinCounts().execute, executes);
    }
};

QTEST_MAIN(tst_ActivityWindow)
#include "tst_activitywindow.moc"
