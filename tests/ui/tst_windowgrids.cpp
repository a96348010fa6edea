// The grids inside the window against the stand-in: the data-file grid's
// first column after a drag and a new connection, the sort kept across
// connections, the filter line (its places, its keys, its close button, its
// count beside the scroll bar) and the CSV file's proposed name and folder.
#include "RoundTrip.h"
#include "UnidadMenuPrincipal.h"
#include "WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

class tst_WindowGrids : public WindowFixture
{
    Q_OBJECT

    void connectAs(const QString &password)
    {
        QLineEdit *edit = control<QLineEdit>("txtContrasena");
        edit->setText(password);
        control<QPushButton>("bConectar")->click();
        QVERIFY(roundTripEnded(form));
        QCOMPARE(control<QPushButton>("bConectar")->text(), QStringLiteral("Desc&onectar"));
    }

    QString busyText() const { return control<QLabel>("busyIndicator")->text(); }

    // Opens "Guardar como CSV…" of `grid` and hands the file dialog to
    // `answer`, which must close it.
    void saveAsCsvWith(QTableView *grid, const std::function<void(QFileDialog *)> &answer)
    {
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                poll.stop();
                answer(dialog);
            }
        });
        poll.start(10);
        for (QAction *action : grid->actions()) {
            if (action->text() == QStringLiteral("Guardar como CSV…"))
                action->trigger();
        }
    }

    void disconnect()
    {
        control<QPushButton>("bConectar")->click();
        QVERIFY(roundTripEnded(form));
        QCOMPARE(control<QPushButton>("bConectar")->text(), QStringLiteral("C&onectar"));
    }

private slots:
    // Fitting runs first on every reset, then the window's 400 px; a drag
    // lasts until the next connection.
    void firstDataFileColumnBackAfterDrag()
    {
        auto *grid = control<QTableView>("tablaFicherosDatos");
        connectAs("manager");
        QCOMPARE(grid->columnWidth(0), 400);
        for (int column = 1; column < grid->model()->columnCount(); ++column)
            QVERIFY(grid->columnWidth(column) <= 300);

        grid->horizontalHeader()->resizeSection(0, 120);
        QCOMPARE(grid->columnWidth(0), 120);
        disconnect();
        connectAs("manager");
        QCOMPARE(grid->columnWidth(0), 400);
        disconnect();
    }

    // A sort chosen on one connection orders the rows of the next.
    void sortKeptAcrossConnections()
    {
        QCOMPARE(standinConfigure("sessions=40"), 0);
        control<QTabWidget>("tab")->setCurrentIndex(3);
        auto *grid = control<QTableView>("tablaConexionesUsuarios");
        connectAs("manager");
        QHeaderView *header = grid->horizontalHeader();
        const QPoint title(header->sectionViewportPosition(2) + header->sectionSize(2) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
        disconnect();
        connectAs("manager");

        QCOMPARE(header->sortIndicatorSection(), 2);
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        const QAbstractItemModel *model = grid->model();
        QVERIFY(model->rowCount() >= 40);
        for (int row = 1; row < model->rowCount(); ++row) {
            const QVariant above = model->index(row - 1, 2).data();
            const QVariant below = model->index(row, 2).data();
            QVERIFY(!above.isValid() ? !below.isValid()
                                     : !below.isValid() || QString::compare(above.toString(), below.toString(),
                                                                            Qt::CaseInsensitive) >= 0);
        }
        disconnect();
    }

    // The data source marks number columns: "MB Tamaño" sorts by value, not
    // as text.
    void numbersSortByValue()
    {
        connectAs("manager");
        auto *grid = control<QTableView>("tablaTablespaces");
        QHeaderView *header = grid->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(2) + header->sectionSize(2) / 2, header->height() / 2));
        QStringList sizes;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            sizes.append(grid->model()->index(row, 2).data().toString());
        QStringList asText = sizes;
        asText.sort();
        QVERIFY2(sizes != asText, qPrintable(sizes.join(u' '))); // the sample tells the two apart
        for (qsizetype row = 1; row < sizes.size(); ++row)
            QVERIFY2(sizes[row - 1].toDouble() <= sizes[row].toDouble(), qPrintable(sizes.join(u' ')));
        disconnect();
    }

    void filterKeepsDesignedPlaces()
    {
        connectAs("manager");
        auto *grid = control<QTableView>("tablaTablespaces");
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
        auto *count = grid->findChild<QLabel *>("filterCount");
        QVERIFY(count->isVisible());
        const int rows = grid->model()->rowCount();
        QCOMPARE(count->text(), QStringLiteral("%1 de %1 filas").arg(rows));
        QCOMPARE(grid->geometry(), grid->parentWidget()->rect());
        QCOMPARE(control<QTabWidget>("tab")->geometry(), QRect(8, 118, 594, 451));
        disconnect();
    }

    // Escape belongs to the filter line while it has the focus, and cancels
    // the running round trip everywhere else.
    void escapeHasOneOwner()
    {
        connectAs("manager");
        QCOMPARE(standinConfigure("fetchDelayMs:v$session=60000"), 0);
        QTest::keyClick(form, Qt::Key_F5);
        QVERIFY(!busyText().isEmpty());
        auto *grid = control<QTableView>("tablaTablespaces");
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
        auto *filter = grid->findChild<QLineEdit *>("filterText"); // made by the first Ctrl+F
        QVERIFY(filter->hasFocus());
        QTest::keyClicks(filter, "SYS");

        QTest::keyClick(filter, Qt::Key_Escape);
        QVERIFY(!filter->isVisible());
        QCOMPARE(filter->text(), QString());
        QVERIFY(grid->hasFocus());
        QVERIFY(!busyText().isEmpty()); // the refresh runs on

        QTest::keyClick(grid, Qt::Key_Escape);
        QTRY_COMPARE(busyText(), QString());
        QCOMPARE(button()->text(), QStringLiteral("Desc&onectar"));
        disconnect();
    }

    // The close button, Ctrl+F on an open line, and a disconnect.
    void filterLineCloses()
    {
        connectAs("manager");
        auto *grid = control<QTableView>("tablaTablespaces");
        const int rows = grid->model()->rowCount();
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
        auto *filter = grid->findChild<QLineEdit *>("filterText"); // made by the first Ctrl+F
        auto *close = grid->findChild<QToolButton *>("filterClose");
        QTest::keyClicks(filter, "SYSTEM");
        QVERIFY(grid->model()->rowCount() < rows);
        QVERIFY(!close->toolTip().isEmpty());
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(!filter->isVisible());
        QCOMPARE(grid->model()->rowCount(), rows);

        QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(filter, "SYS");
        filter->deselect();
        QTest::keyClick(filter, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(filter->hasFocus());
        QCOMPARE(filter->selectedText(), QStringLiteral("SYS"));

        disconnect();
        QVERIFY(!filter->isVisible());
        QCOMPARE(filter->text(), QString());
    }

    // With more rows than fit, the vertical scroll bar runs beside the line,
    // never over its count or its close button.
    void countBesideScrollBar()
    {
        QCOMPARE(standinConfigure("sessions=500"), 0);
        control<QTabWidget>("tab")->setCurrentIndex(3);
        connectAs("manager");
        auto *grid = control<QTableView>("tablaConexionesUsuarios");
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(grid->findChild<QLineEdit *>("filterText"), "a");
        QTRY_VERIFY(grid->findChild<QLabel *>("filterCount")->text().contains(QStringLiteral(" de ")));
        const QScrollBar *bar = grid->verticalScrollBar();
        QVERIFY(bar->isVisible());
        const QWidget *line = grid->findChild<QLabel *>("filterCount")->parentWidget();
        const QRect barArea(bar->mapTo(grid, QPoint()), bar->size());
        QVERIFY(!barArea.intersects(line->geometry()));
        QVERIFY(grid->rect().contains(line->geometry()));
        disconnect();
    }

    // The proposed name is the tab's and the time; the folder the last one
    // written to; a name typed without a suffix gets ".csv".
    void csvNameAndFolder()
    {
        connectAs("manager");
        auto *grid = control<QTableView>("tablaFicherosDatos");
        control<QTabWidget>("tab")->setCurrentIndex(1);
        QTemporaryDir folder;
        QString proposed;
        saveAsCsvWith(grid, [&](QFileDialog *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Guardar como CSV"));
            proposed = dialog->selectedFiles().value(0);
            auto *name = dialog->findChild<QLineEdit *>("fileNameEdit");
            name->setText(folder.filePath("ficheros"));
            QTest::keyClick(name, Qt::Key_Return);
        });
        QCOMPARE(QFileInfo(proposed).absolutePath(), QDir::homePath());
        QVERIFY2(QRegularExpression("^Ficheros-de-datos-\\d{8}-\\d{6}\\.csv$").match(QFileInfo(proposed).fileName()).hasMatch(),
                 qPrintable(proposed));
        QTRY_VERIFY(QFile::exists(folder.filePath("ficheros.csv")));
        // The file is whole when the grid's busy cursor goes: only then is
        // its folder the one to propose.
        QTRY_VERIFY(grid->viewport()->cursor().shape() != Qt::BusyCursor);

        saveAsCsvWith(grid, [&](QFileDialog *dialog) {
            proposed = dialog->selectedFiles().value(0);
            dialog->reject();
        });
        QCOMPARE(QFileInfo(proposed).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
        disconnect();
    }
};

QTEST_MAIN(tst_WindowGrids)
#include "tst_windowgrids.moc"
