// The grid over a small table model: sorting by clicks on the titles (the
// arrow, double clicks), the filter line, copying, saving as CSV and the
// folder it proposes next, the usage bar, and column fitting.
#include "CsvFileChoice.h"
#include "DataGrid.h"
#include "ErrorBox.h"
#include "IsolatedSettings.h"
#include "MessageBoxCatcher.h"
#include "TableModel.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

const QStringList titles{"Id", "Nombre", "MB Usados"};

// Ids a..e in the server's order; names mixed in case; one NULL per column.
const QList<QVariantList> serverRows{
    {"a", "Beta", "9.5"},
    {"b", QVariant(), "12345678901234567890.123456789"},
    {"c", "alpha", QVariant()},
    {"d", "Gamma", "-0.001"},
    {"e", "ALPHA2", "-12"},
};

} // namespace

class tst_DataGrid : public QObject
{
    Q_OBJECT

    TableModel *model = nullptr;
    DataGrid *grid = nullptr;

    // The first column of every row shown, top to bottom.
    QString shownIds() const
    {
        QString ids;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            ids += grid->model()->index(row, 0).data().toString();
        return ids;
    }

    void clickTitle(int column)
    {
        QHeaderView *header = grid->horizontalHeader();
        const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
    }

    QLabel *filterCount() const { return grid->findChild<QLabel *>("filterCount"); }
    QLineEdit *filterText() const { return grid->findChild<QLineEdit *>("filterText"); }

private slots:
    void init()
    {
        model = new TableModel;
        model->setRows(titles, serverRows, {2});
        grid = new DataGrid;
        grid->setModel(model);
        grid->resize(500, 300);
        grid->show();
        QApplication::setActiveWindow(grid);
        QVERIFY(QTest::qWaitForWindowActive(grid));
    }

    void cleanup()
    {
        delete grid;
        delete model;
    }

    // Up, down, then the server's order again with no indicator; NULL last
    // both ways; numbers by exact value, texts regardless of case.
    void sortByClicks_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("afterEachClick");

        QTest::newRow("number") << 2 << QStringList{"edabc", "badec", "abcde"};
        QTest::newRow("text") << 1 << QStringList{"ceadb", "daecb", "abcde"};
    }
    void sortByClicks()
    {
        QFETCH(int, column);
        QFETCH(QStringList, afterEachClick);
        const Qt::SortOrder orders[] = {Qt::AscendingOrder, Qt::DescendingOrder};
        grid->setCurrentIndex(grid->model()->index(2, 1));
        for (int click = 0; click < afterEachClick.size(); ++click) {
            clickTitle(column);
            QCOMPARE(shownIds(), afterEachClick[click]);
            // The current cell goes with its row.
            QCOMPARE(grid->currentIndex().column(), 1);
            QCOMPARE(grid->currentIndex().siblingAtColumn(0).data().toString(), QStringLiteral("c"));
            const bool sorted = click < 2;
            QCOMPARE(grid->horizontalHeader()->sortIndicatorSection(), sorted ? column : -1);
            if (sorted)
                QCOMPARE(grid->horizontalHeader()->sortIndicatorOrder(), orders[click]);
        }
    }

    // The arrow points up (narrow end at the top) while the rows go up, down
    // while they go down.
    void sortArrowFollowsRows()
    {
        grid->setColumnWidth(0, 200);
        for (const bool ascending : {true, false}) {
            clickTitle(0);
            QHeaderView *header = grid->horizontalHeader();
            const QImage shot = header->grab().toImage();
            const QColor background = shot.pixelColor(header->sectionViewportPosition(0) + 150, 1);
            // The widths of the arrow's drawn rows, top to bottom, in the title's
            // right quarter, where the centred "Id" does not reach.
            QList<int> widths;
            for (int y = 0; y < shot.height(); ++y) {
                int width = 0;
                for (int x = header->sectionViewportPosition(0) + 150; x < header->sectionViewportPosition(0) + 198; ++x)
                    width += qAbs(shot.pixelColor(x, y).lightness() - background.lightness()) > 60;
                if (width > 0 && width < 30) // not the title's bottom line
                    widths.append(width);
            }
            QVERIFY2(widths.size() >= 2, "no arrow drawn");
            QVERIFY(ascending ? widths.first() < widths.last() : widths.first() > widths.last());
        }
    }

    // The second click of a double click sorts too. A widget sees a double
    // click as press, release, double click, release.
    void doubleClickIsTwoClicks()
    {
        QHeaderView *header = grid->horizontalHeader();
        const QPoint centre(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, centre);
        QCOMPARE(header->sortIndicatorSection(), 1);
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(shownIds(), QStringLiteral("daecb"));
    }

    // The query runs again: the new rows come in the chosen order, the
    // filter still applies, and the row count follows.
    void sortAndFilterSurviveReset()
    {
        clickTitle(2);
        clickTitle(2);
        grid->showFilter();
        QTest::keyClicks(filterText(), "x");
        model->setRows(titles, {{"p", "x1", "1"}, {"q", "y", "3"}, {"r", "x2", QVariant()}, {"s", "x3", "2"}}, {2});
        QCOMPARE(shownIds(), QStringLiteral("spr"));
        QCOMPARE(grid->horizontalHeader()->sortIndicatorSection(), 2);
        QCOMPARE(grid->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(filterCount()->text(), QStringLiteral("3 de 4 filas"));
    }

    void filter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("ids");
        QTest::addColumn<QString>("count");

        QTest::newRow("any case") << "ALP" << "ce" << "2 de 5 filas";
        QTest::newRow("in a number") << "-0.0" << "d" << "1 de 5 filas";
        QTest::newRow("any column") << "b" << "ab" << "2 de 5 filas";
        QTest::newRow("nothing") << "zz" << "" << "0 de 5 filas";
        QTest::newRow("no text") << "" << "abcde" << "5 de 5 filas";
    }
    void filter()
    {
        QFETCH(QString, text);
        QFETCH(QString, ids);
        QFETCH(QString, count);

        const QRect place = grid->geometry();
        const QRect rowsArea = grid->viewport()->geometry();
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(filterText()->isVisible());
        QVERIFY(filterText()->hasFocus());
        QTest::keyClicks(filterText(), text);
        QCOMPARE(shownIds(), ids);
        QCOMPARE(filterCount()->text(), count);
        // The filter moves rows as a layout change; the view lays out as many.
        QCOMPARE(grid->verticalHeader()->count(), ids.size());
        // The line lies inside the grid, below the rows, above the scroll bar.
        const QWidget *bar = filterText()->parentWidget();
        QCOMPARE(grid->geometry(), place);
        QVERIFY(grid->rect().contains(bar->geometry()));
        QVERIFY(grid->viewport()->geometry().bottom() < bar->geometry().top());
        QCOMPARE(filterText()->placeholderText(), QStringLiteral("Filtrar filas"));

        QTest::keyClick(filterText(), Qt::Key_Escape);
        QVERIFY(!filterText()->isVisible());
        QCOMPARE(filterText()->text(), QString());
        QCOMPARE(shownIds(), QStringLiteral("abcde"));
        QVERIFY(grid->hasFocus());
        QCOMPARE(grid->viewport()->geometry(), rowsArea);
    }

    // A large grid filters on a worker: the line says so and the cursor is
    // busy until the rows come; the grid takes clicks meanwhile.
    void busyWhileFiltering()
    {
        QList<QVariantList> rows;
        for (int row = 0; row < 200000; ++row)
            rows.append({QString::number(row), QStringLiteral("n"), QString::number(row % 100)});
        model->setRows(titles, rows, {2});
        grid->showFilter();
        QTest::keyClick(filterText(), Qt::Key_7);
        QCOMPARE(filterCount()->text(), QStringLiteral("Filtrando…"));
        QCOMPARE(grid->viewport()->cursor().shape(), Qt::BusyCursor);
        grid->setCurrentIndex(grid->model()->index(5, 1));
        QCOMPARE(grid->currentIndex().row(), 5);
        QTRY_COMPARE(filterCount()->text(), QStringLiteral("%1 de 200000 filas").arg(grid->model()->rowCount()));
        QVERIFY(!grid->viewport()->testAttribute(Qt::WA_SetCursor));
        QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("7"));
    }

    // Across a sort, a selection follows its rows, unless it holds more than
    // ten thousand rows and is not the whole table: then it is dropped.
    void selectionAcrossSort_data()
    {
        QTest::addColumn<int>("selectedRows");
        QTest::addColumn<int>("keptRows");

        QTest::newRow("few rows") << 5 << 5;
        QTest::newRow("many rows") << 15000 << 0;
        QTest::newRow("whole table") << 20000 << 20000;
    }
    void selectionAcrossSort()
    {
        QFETCH(int, selectedRows);
        QFETCH(int, keptRows);
        QList<QVariantList> rows;
        for (int row = 0; row < 20000; ++row)
            rows.append({QString::number(row), QStringLiteral("n"), QString::number(row % 97)});
        model->setRows(titles, rows, {2});
        grid->setCurrentIndex(grid->model()->index(3, 0));
        grid->selectionModel()->select(
            QItemSelection(grid->model()->index(0, 0), grid->model()->index(selectedRows - 1, 2)),
            QItemSelectionModel::ClearAndSelect);
        clickTitle(2);
        QTRY_VERIFY(!grid->viewport()->testAttribute(Qt::WA_SetCursor));
        QCOMPARE(grid->selectionModel()->selectedRows().size(), keptRows);
        QCOMPARE(grid->currentIndex().data().toString(), QStringLiteral("3"));
    }

    // Selections as (column, row, width, height) blocks of shown cells.
    void copy_data()
    {
        QTest::addColumn<QList<QRect>>("blocks");
        QTest::addColumn<bool>("withTitles");
        QTest::addColumn<QString>("text");

        QTest::newRow("one cell") << QList<QRect>{{2, 0, 1, 1}} << false << "9.5";
        QTest::newRow("block, NULL empty") << QList<QRect>{{1, 1, 2, 2}} << false << "\t12345678901234567890.123456789\nalpha\t";
        QTest::newRow("gap stays empty") << QList<QRect>{{0, 0, 1, 1}, {2, 2, 1, 1}} << false << "a\t\n\t";
        // Plain "Copiar" of whole rows is not "Copiar con títulos".
        QTest::newRow("whole rows, no titles") << QList<QRect>{{0, 3, 3, 2}} << false
                                               << "d\tGamma\t-0.001\ne\tALPHA2\t-12";
        QTest::newRow("whole rows with titles") << QList<QRect>{{0, 3, 3, 2}} << true
                                                << "Id\tNombre\tMB Usados\nd\tGamma\t-0.001\ne\tALPHA2\t-12";
        QTest::newRow("with titles asked") << QList<QRect>{{1, 0, 1, 1}} << true << "Nombre\nBeta";
        QTest::newRow("tab, line ends and quotes quoted")
            << QList<QRect>{{1, 5, 1, 4}} << false << "\"a\tb\"\n\"two\r\nlines\"\n\"say \"\"hi\"\"\"\nplain";
    }
    void copy()
    {
        QFETCH(QList<QRect>, blocks);
        QFETCH(bool, withTitles);
        QFETCH(QString, text);

        QList<QVariantList> rows = serverRows;
        rows.append({{"f", "a\tb", "1"}, {"g", "two\r\nlines", "2"}, {"h", "say \"hi\"", "3"}, {"i", "plain", "4"}});
        model->setRows(titles, rows, {2});
        QItemSelection selection;
        for (const QRect &block : blocks)
            selection.select(grid->model()->index(block.top(), block.left()),
                             grid->model()->index(block.bottom(), block.right()));
        grid->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        QApplication::clipboard()->setText(QStringLiteral("before"));
        if (withTitles) {
            grid->copySelection(true);
        } else {
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        }
        QTRY_VERIFY(QApplication::clipboard()->text() != QStringLiteral("before"));
        QCOMPARE(QApplication::clipboard()->text(), text);
    }

    void contextMenu()
    {
        QCOMPARE(grid->contextMenuPolicy(), Qt::ActionsContextMenu);
        QStringList texts;
        for (const QAction *action : grid->actions())
            texts.append(action->text());
        QCOMPARE(texts, (QStringList{"Copiar", "Copiar con títulos", "Guardar como CSV…"}));
    }

    // The rows as shown: sorted down by number, filtered, NULL last and empty.
    void saveCsv()
    {
        clickTitle(2);
        clickTitle(2);
        grid->showFilter();
        QTest::keyClicks(filterText(), "a");
        QTemporaryDir dir;
        const QString path = dir.filePath("tablespaces.csv");
        grid->saveCsv(path);
        QTRY_VERIFY(QFile::exists(path)); // written whole, then renamed into place
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("Id,Nombre,MB Usados\r\n"
                                             "a,Beta,9.5\r\n"
                                             "d,Gamma,-0.001\r\n"
                                             "e,ALPHA2,-12\r\n"
                                             "c,alpha,\r\n"));
    }

    void failedSaveShowsErrorBox()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("missing/out.csv");
        MessageBoxCatcher box;
        grid->saveCsv(path);
        QTRY_COMPARE(box.shown, 1);
        QCOMPARE(box.icon, QMessageBox::Critical);
        QVERIFY2(box.text.startsWith("No se puede guardar " + path + ": "), qPrintable(box.text));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    // "Guardar como CSV…" answered with `path` in the file dialog; `beforeWrite`
    // runs once the dialog is answered, before the file is written.
    void saveThroughDialog(const QString &path, std::function<void()> beforeWrite = {})
    {
        QTimer::singleShot(0, this, [path, beforeWrite] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->selectFile(path);
            if (beforeWrite)
                beforeWrite();
            static_cast<QDialog *>(dialog)->done(QDialog::Accepted); // as its Save button, without its checks
        });
        grid->saveAsCsv();
    }

    // The folder proposed next is the last one written to: a save that
    // failed proposes its folder no more than one never chosen.
    void failedSaveIsNotRemembered()
    {
        IsolatedSettings settings;
        const auto proposedFolder = [] {
            return QFileInfo(proposedCsvPath(QStringLiteral("Tablespaces"), QDateTime::currentDateTime())).absolutePath();
        };
        QTemporaryDir written;
        saveThroughDialog(written.filePath("good.csv"));
        QTRY_VERIFY(QFile::exists(written.filePath("good.csv")));
        QTRY_COMPARE(proposedFolder(), QFileInfo(written.path()).absoluteFilePath());

        QTemporaryDir gone;
        MessageBoxCatcher box;
        saveThroughDialog(gone.filePath("bad.csv"), [&gone] { QVERIFY(gone.remove()); });
        QTRY_COMPARE(box.shown, 1);
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(proposedFolder(), QFileInfo(written.path()).absoluteFilePath());
    }

    // The used cell's left end, where no digit is drawn, shows the bar's colour.
    void usageBar_data()
    {
        QTest::addColumn<QVariant>("used");
        QTest::addColumn<QVariant>("size");
        QTest::addColumn<QColor>("colour");

        const QColor base = QApplication::palette().color(QPalette::Base);
        QTest::newRow("half") << QVariant("50") << QVariant("100") << QColor(0xc9, 0xdc, 0xee);
        QTest::newRow("85 %") << QVariant("85") << QVariant("100") << QColor(0xf0, 0xad, 0x4e);
        QTest::newRow("95 %") << QVariant("95") << QVariant("100") << QColor(0xe0, 0x6c, 0x68);
        QTest::newRow("used NULL") << QVariant() << QVariant("100") << base;
        QTest::newRow("size 0") << QVariant("0") << QVariant("0") << base;
    }
    void usageBar()
    {
        QFETCH(QVariant, used);
        QFETCH(QVariant, size);
        QFETCH(QColor, colour);

        model->setRows({"Tablespace", "MB Tamaño", "MB Usados"}, {{"SYSTEM", size, used}}, {1, 2});
        grid->setUsageBar(2, 1);
        grid->setColumnWidth(2, 200);
        const QRect cell = grid->visualRect(grid->model()->index(0, 2));
        const QImage shot = grid->viewport()->grab().toImage();
        QCOMPARE(shot.pixelColor(cell.left() + 3, cell.center().y()), colour);
    }

    // With every row in the sample, the widths are Qt's own measure of the
    // contents, at most 300 px; a reset fits again over a user's drag.
    void fittedLikeContents()
    {
        const QString longName(200, u'W');
        model->setRows({"Id", "A rather long column title", "Nombre"},
                       {{"1", "x", "short"}, {"22", "y", longName}, {QVariant(), "z", "mid length"}}, {0});
        QList<int> fitted;
        for (int column = 0; column < 3; ++column)
            fitted.append(grid->columnWidth(column));
        grid->resizeColumnsToContents();
        QList<int> measured;
        for (int column = 0; column < 3; ++column)
            measured.append(std::min(grid->columnWidth(column), 300));
        QCOMPARE(fitted, measured);
        QCOMPARE(fitted[2], 300);

        grid->horizontalHeader()->resizeSection(0, 150);
        model->setRows({"Id"}, {{"1"}});
        QCOMPARE(grid->columnWidth(0), grid->horizontalHeader()->sectionSizeHint(0));
    }

    // Past the first hundred rows only a sample is measured, and the last
    // row is always in it.
    void sampleReachesLastRow_data()
    {
        QTest::addColumn<int>("wideRow");
        QTest::addColumn<bool>("measured");

        QTest::newRow("first") << 0 << true;
        QTest::newRow("hundredth") << 99 << true;
        QTest::newRow("last") << 99999 << true;
        QTest::newRow("between samples") << 50001 << false;
    }
    void sampleReachesLastRow()
    {
        QFETCH(int, wideRow);
        QFETCH(bool, measured);

        QList<QVariantList> rows(100000, QVariantList{"n"});
        rows[wideRow] = {QStringLiteral("wide enough to widen")};
        model->setRows({"C"}, rows);
        const int wide = grid->fontMetrics().horizontalAdvance("wide enough to widen");
        QCOMPARE(grid->columnWidth(0) > wide, measured);
    }
};

QTEST_MAIN(tst_DataGrid)
#include "tst_datagrid.moc"
