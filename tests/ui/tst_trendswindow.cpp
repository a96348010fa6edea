// The Tendencias window as a user meets it in the real main window: Ctrl+T
// and the tablespace grid's menu open one window beside the main window and
// within the screen; after a connect it shows the history of that database
// (the seeded past and the refreshes just made), the table's days until full
// with their colours, lines broken at gaps, and its exports.
#include "HistoryStore.h"
#include "TrendsTableModel.h"
#include "TrendsWindow.h"
#include "WindowFixture.h"

#include <QAction>
#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableView>

namespace {

const DatabaseIdentity torvelan{2841976153, QStringLiteral("TORVELAN"), QStringLiteral("torvelan")};
const DatabaseIdentity other{77, QStringLiteral("OTRA"), QStringLiteral("otra1")};

QString historyPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/torvelan/historial.sqlite");
}

// Ten days of one sample an hour: SYSAUX filling toward its maximum,
// HISTORICO (dropped since) flat; a two-day hole (the program closed) in the
// middle.
void seed(const DatabaseIdentity &identity, double sysauxGrowthPerDay)
{
    HistoryStore store(historyPath());
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (qint64 hours = 240; hours >= 1; --hours) {
        if (hours > 100 && hours < 148)
            continue;
        const qint64 at = now - hours * 3600;
        SampleSet samples;
        samples.at = at;
        const double days = (240 - hours) / 24.0;
        samples.tablespaces = {
            {QStringLiteral("SYSAUX"), QStringLiteral("PERMANENT"), 600 * 1024,
             qint64((300 + sysauxGrowthPerDay * days) * 1024), 768 * 1024},
            {QStringLiteral("HISTORICO"), QStringLiteral("PERMANENT"), 400 * 1024, 200 * 1024, 4000 * 1024},
        };
        samples.sessions = 20;
        samples.activeSessions = 3;
        store.record(identity, samples);
    }
    store.recordBreak(identity, {now - 147 * 3600, false});
    store.recordBreak(identity, {now - 101 * 3600 + 60, true});
}

} // namespace

class tst_TrendsWindow : public WindowFixture
{
    Q_OBJECT

private slots:
    void init()
    {
        QFile::remove(historyPath());
        openWindow();
    }

    void opensBesideTheMainWindowOnce();
    void showsTheConnectedDatabase();
    void gridMenuChoosesTheTablespaces();
    void exports();

private:
    TrendsWindow *openTrends()
    {
        QAction *open = form->findChild<QAction *>(QStringLiteral("abrirTendencias"));
        open->trigger();
        auto *window = form->findChild<TrendsWindow *>();
        if (window && !QTest::qWaitForWindowExposed(window))
            return nullptr;
        return window;
    }
    void connectWindow()
    {
        control<QLineEdit>("txtContrasena")->setText(QStringLiteral("manager"));
        button()->click();
        QTRY_VERIFY(form->findChild<QWidget *>(QStringLiteral("bConectar"))->isEnabled());
        QTRY_COMPARE(button()->text(), QStringLiteral("Desc&onectar"));
    }
};

void tst_TrendsWindow::opensBesideTheMainWindowOnce()
{
    QAction *open = form->findChild<QAction *>(QStringLiteral("abrirTendencias"));
    QVERIFY(open);
    QCOMPARE(open->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
    TrendsWindow *window = openTrends();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Tendencias"));
    QVERIFY(window->isVisible());
    // Beside the main window, wholly within the screen.
    const QRect available = form->screen()->availableGeometry();
    QVERIFY2(available.contains(window->frameGeometry()), qPrintable(QStringLiteral("%1 in %2")
        .arg(QVariant(window->frameGeometry()).toString(), QVariant(available).toString())));
    QVERIFY(!window->frameGeometry().contains(form->frameGeometry().center())
            || available.width() < form->frameGeometry().width() + window->frameGeometry().width());
    // No history yet: said so.
    QTRY_COMPARE(window->findChild<QLabel *>(QStringLiteral("estadoTendencias"))->text(),
                 QStringLiteral("Aún no hay historial: cada actualización de las vistas guarda una muestra."));
    open->trigger();
    QCOMPARE(form->findChildren<TrendsWindow *>().size(), 1);
}

void tst_TrendsWindow::showsTheConnectedDatabase()
{
    seed(other, 0);
    seed(torvelan, 4);
    connectWindow();
    TrendsWindow *window = openTrends();
    QSignalSpy shown(window, &TrendsWindow::shown);
    auto *database = window->findChild<QComboBox *>(QStringLiteral("baseDatos"));
    QTRY_COMPARE(database->count(), 2);
    QTRY_VERIFY(database->currentText().startsWith(QStringLiteral("TORVELAN (torvelan")));

    const QAbstractItemModel *table = window->findChild<QTableView *>(QStringLiteral("tablaTendencias"))->model();
    // Every tablespace of the sample database now, SYSAUX first: it fills
    // at 4 MB a day toward 768 MB, from about 336 MB: some 108 days.
    QTRY_VERIFY(table->rowCount() >= 6);
    QCOMPARE(table->index(0, 0).data().toString(), QStringLiteral("EXAMPLE")); // full now: 0 days
    QCOMPARE(table->index(0, TrendsTableModel::DaysToFull).data().toString(), QStringLiteral("0"));
    QCOMPARE(table->index(0, TrendsTableModel::DaysToFull).data(Qt::BackgroundRole).value<QBrush>().color(),
             QColor(0xf4, 0x43, 0x36));
    int flat = -1;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->index(row, 0).data().toString() == QStringLiteral("HISTORICO"))
            flat = row;
    }
    QVERIFY(flat >= 0);
    QCOMPARE(table->index(flat, TrendsTableModel::DaysToFull).data().toString(), QStringLiteral("—"));
    QVERIFY(!table->index(flat, TrendsTableModel::DaysToFull).data(Qt::BackgroundRole).isValid());

    // The lines: the used space of the checked tablespaces, one line per run
    // of samples, none across the two-day hole.
    auto *chart = window->findChild<QChartView *>(QStringLiteral("graficoEspacio"))->chart();
    QStringList names;
    for (QAbstractSeries *series : chart->series())
        names.append(series->name());
    QVERIFY(!names.isEmpty());
    QVERIFY(names.contains(QStringLiteral("EXAMPLE usado")));

    // The other database is one choice away, and does not mix.
    database->setCurrentIndex(database->currentIndex() == 0 ? 1 : 0);
    emit database->activated(database->currentIndex());
    QTRY_VERIFY(database->currentText().startsWith(QStringLiteral("OTRA")));
    QTRY_COMPARE(table->rowCount(), 2);
}

void tst_TrendsWindow::gridMenuChoosesTheTablespaces()
{
    seed(torvelan, 4);
    connectWindow();
    auto *grid = control<QTableView>("tablaTablespaces");
    QAction *fromGrid = grid->findChild<QAction *>(QStringLiteral("tendenciasTablespaces"));
    QVERIFY(fromGrid);
    QVERIFY(grid->actions().contains(fromGrid));
    // The row of SYSAUX, selected.
    int sysaux = -1;
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        if (grid->model()->index(row, 0).data().toString() == QStringLiteral("SYSAUX"))
            sysaux = row;
    }
    QVERIFY(sysaux >= 0);
    grid->selectRow(sysaux);
    fromGrid->trigger();
    auto *window = form->findChild<TrendsWindow *>();
    QVERIFY(window);
    auto *chart = window->findChild<QChartView *>(QStringLiteral("graficoEspacio"));
    QTRY_VERIFY(!chart->chart()->series().isEmpty());
    const auto onlySysaux = [chart] {
        const QList<QAbstractSeries *> series = chart->chart()->series();
        return std::all_of(series.begin(), series.end(),
                           [](QAbstractSeries *s) { return s->name().startsWith(QStringLiteral("SYSAUX")); });
    };
    QTRY_VERIFY(onlySysaux());
    // Two runs of samples (before and after the hole) plus the refreshes of
    // this connect: no line crosses a gap.
    // (The connect's sample may reach the file after the window first read it.)
    const auto usedLines = [chart] {
        const QList<QAbstractSeries *> series = chart->chart()->series();
        return std::count_if(series.begin(), series.end(),
                             [](QAbstractSeries *s) { return s->name() == QStringLiteral("SYSAUX usado"); });
    };
    QTRY_COMPARE(usedLines(), 3);
}

void tst_TrendsWindow::exports()
{
    seed(torvelan, 4);
    TrendsWindow *window = openTrends();
    QTRY_VERIFY(window->findChild<QTableView *>(QStringLiteral("tablaTendencias"))->model()->rowCount() == 2);
    QTemporaryDir dir;
    window->exportChart(dir.filePath(QStringLiteral("espacio.png")));
    QImage png(dir.filePath(QStringLiteral("espacio.png")));
    QVERIFY(!png.isNull());
    window->exportChart(dir.filePath(QStringLiteral("sesiones.svg")), true);
    QFile svg(dir.filePath(QStringLiteral("sesiones.svg")));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    QVERIFY(svg.readAll().contains("<svg"));
    window->exportCsv(dir.filePath(QStringLiteral("historial.csv")));
    QFile csv(dir.filePath(QStringLiteral("historial.csv")));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csv.readAll().split('\n');
    QCOMPARE(lines[0], QByteArray("Tablespace,Contenido,Momento,Usado (MB),Asignado (MB),Máximo (MB)\r"));
    QCOMPARE(lines.size(), 1 + 2 * 193 + 1); // title, 193 samples of each, the last CR LF
    QVERIFY(lines[1].startsWith("HISTORICO,PERMANENT,"));
    QVERIFY_THROWS_EXCEPTION(Failure, window->exportCsv(dir.filePath(QStringLiteral("no/such/folder/x.csv"))));
}

QTEST_MAIN(tst_TrendsWindow)
#include "tst_trendswindow.moc"
