// The grids inside the window against the stand-in: the data-file grid's
// first column after a drag and a new connection, the sort kept across
// connections, and the filter line leaving the designed places alone.
#include "RoundTrip.h"
#include "UnidadMenuPrincipal.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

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

    void filterKeepsDesignedPlaces()
    {
        connectAs("manager");
        auto *grid = control<QTableView>("tablaTablespaces");
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
        auto *count = grid->findChild<QLabel *>("filterCount");
        QVERIFY(count->isVisible());
        const int rows = grid->model()->rowCount();
        QCOMPARE(count->text(), QStringLiteral("%1 of %1 rows").arg(rows));
        QCOMPARE(grid->geometry(), grid->parentWidget()->rect());
        QCOMPARE(control<QTabWidget>("tab")->geometry(), QRect(8, 118, 594, 451));
        disconnect();
    }
};

QTEST_MAIN(tst_WindowGrids)
#include "tst_windowgrids.moc"
