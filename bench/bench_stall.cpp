// How long the window's event loop stalls (goal: at most 50 ms each): the
// longest gap between two ticks of a 1 ms timer during a connect click with
// 100,000 sessions, a refresh, the session activity window's opening, a
// refresh with it open, its own refresh and its background check box at as
// many sessions, a 3 s attach, and then, with 100,000 and with
// 1,000,000 sessions, the grid operations: a sort by a text column, a sort by
// a number column, one filter keystroke, select-all and copy, Save as CSV,
// and a sort with half the rows selected; last, the activity window's cases
// at 1,000,000 sessions. Each runs until its result is in (the rows shown,
// the clipboard, the file), whether on the window's thread or on a worker.
// The sessions views hold no number column of a million rows, so the number
// sort runs in a grid of its own beside the window over a result of as many
// rows, built here, through the same data source and proxy.
// Run on the offscreen platform (--sessions N[,M…]: only the grid operations,
// at N sessions, then at M…; --activity N[,M…]: only the activity window's):
//   QT_QPA_PLATFORM=offscreen LD_LIBRARY_PATH=build/standin/home/lib build/bench/bench_stall
#include "ActivityWindow.h"
#include "ApplicationSetup.h"
#include "BenchSetup.h"
#include "DataGrid.h"
#include "StandinControl.h"
#include "TDataSource.h"
#include "TZReadOnlyQuery.h"
#include "UnidadMenuPrincipal.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <ctime>
#include <numeric>

namespace {

constexpr double goalMilliseconds = 50;

struct Stall
{
    double longest = 0;  // ms
    double duration = 0; // ms
    // The most processor time the window's thread itself spent between two
    // ticks (ms): the stall's own share, without the time other processes
    // of a busy machine held the processor.
    double busiest = 0;
};

double threadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Runs `start` and turns the event loop until `done`, watching the gaps
// between timer ticks.
template <typename Start, typename Done>
Stall measure(Start start, Done done)
{
    Stall stall;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    double cpuAtTick = threadCpuMilliseconds();
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        stall.longest = std::max(stall.longest, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
        const double cpu = threadCpuMilliseconds();
        stall.busiest = std::max(stall.busiest, cpu - cpuAtTick);
        cpuAtTick = cpu;
    });
    QElapsedTimer whole;
    whole.start();
    sinceTick.start();
    ticker.start(1);
    start();
    if (!QTest::qWaitFor(done, 300000))
        qFatal("the operation did not end within five minutes");
    stall.longest = std::max(stall.longest, sinceTick.nsecsElapsed() / 1e6);
    stall.busiest = std::max(stall.busiest, threadCpuMilliseconds() - cpuAtTick);
    stall.duration = whole.nsecsElapsed() / 1e6;
    return stall;
}

template <typename Start>
Stall measureRoundTrip(TformMenuPrincipal &window, Start start)
{
    const auto *busy = window.findChild<QLabel *>(QStringLiteral("busyIndicator"));
    return measure(start, [busy] { return busy->text().isEmpty(); });
}

void report(QTextStream &out, const QString &what, const Stall &stall)
{
    out << what << ": longest stall " << stall.longest << " ms (goal <= " << goalMilliseconds << " ms, ratio "
        << stall.longest / goalMilliseconds << "; window thread busy at most " << stall.busiest
        << " ms between ticks), until done " << stall.duration << " ms\n";
    out.flush();
}

// The grid shows the busy cursor while it sorts, filters, copies or writes.
bool gridIdle(const DataGrid *grid)
{
    return !grid->viewport()->testAttribute(Qt::WA_SetCursor);
}

void clickTitle(DataGrid *grid, int column)
{
    QHeaderView *header = grid->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                             header->height() / 2));
}

// A session id and a text per row, the ids shuffled.
QueryResult numberedSessions(int rows)
{
    std::vector<int> ids(std::size_t(rows), 0);
    std::iota(ids.begin(), ids.end(), 1);
    std::shuffle(ids.begin(), ids.end(), *QRandomGenerator::global());
    QueryResult result;
    result.fields = {Field{QStringLiteral("SID"), 0, Field::Kind::Number},
                     Field{QStringLiteral("USERNAME"), 0, Field::Kind::Text}};
    result.columns.resize(2);
    for (const int id : ids) {
        result.columns[0].append(QByteArray::number(id));
        result.columns[1].append(QByteArrayLiteral("USUARIO_") + QByteArray::number(id % 997));
    }
    return result;
}

// The activity window over `sessions` generated sessions (none a background
// process, a blocking pair in every 500): opened, refreshed with the views
// (F5), on its own, its background check box, its tree of blocking chains
// shown and refreshed; each until its grid holds the new rows.
void measureActivity(QTextStream &out, TformMenuPrincipal &window, int sessions)
{
    const QString size = QLocale(QLocale::English).toString(sessions);
    window.findChild<QAction *>(QStringLiteral("abrirActividad"))->trigger();
    auto *activity = window.findChild<ActivityWindow *>();
    auto *grid = activity->findChild<DataGrid *>(QStringLiteral("tablaActividadSesiones"));
    const auto rows = [grid, sessions] { return grid->model() && grid->model()->rowCount() == sessions; };
    report(out, "activity window opened, " + size + " sessions", measure([] {}, rows));
    QSignalSpy resets(grid->model(), &QAbstractItemModel::modelReset);
    const auto reset = [&resets, grid] { return !resets.isEmpty() && gridIdle(grid); };
    report(out, "refresh (F5) with the activity window, " + size + " sessions",
           measureRoundTrip(window, [&window] { window.refreshViews(); }));
    resets.clear();
    report(out, "activity window's own refresh, " + size + " sessions",
           measure([activity] { activity->findChild<QPushButton *>(QStringLiteral("actualizarActividad"))->click(); },
                   reset));
    resets.clear();
    report(out, "activity background check box, " + size + " sessions",
           measure([activity] { activity->findChild<QCheckBox *>(QStringLiteral("ocultarFondo"))->toggle(); }, reset));
    auto *blockingOnly = activity->findChild<QCheckBox *>(QStringLiteral("soloBloqueos"));
    report(out, "activity \"Solo bloqueos\" tree shown, " + size + " sessions",
           measure([blockingOnly] { blockingOnly->toggle(); }, [] { return true; }));
    // A blocker is current, as when the user reads its statement: the refresh keeps it current.
    auto *tree = activity->findChild<QTreeView *>(QStringLiteral("arbolBloqueos"));
    tree->setCurrentIndex(tree->model()->index(0, 0));
    resets.clear();
    report(out, "activity window's own refresh with the tree, " + size + " sessions",
           measure([activity] { activity->findChild<QPushButton *>(QStringLiteral("actualizarActividad"))->click(); },
                   reset));
    activity->close();
}

void measureGrids(QTextStream &out, TformMenuPrincipal &window, int sessions)
{
    const QString size = QLocale(QLocale::English).toString(sessions);
    auto *button = window.findChild<QPushButton *>(QStringLiteral("bConectar"));
    auto *grid = window.findChild<DataGrid *>(QStringLiteral("tablaConexionesUsuarios"));
    const auto *busy = window.findChild<QLabel *>(QStringLiteral("busyIndicator"));
    standinConfigure(("sessions=" + QByteArray::number(sessions)).constData());
    // Until the sessions grid shows its rows in the order an earlier size left sorted.
    report(out, "connect click, " + size + " sessions, rows sorted",
           measure([button] { button->click(); }, [busy, grid] { return busy->text().isEmpty() && gridIdle(grid); }));
    auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("tab"));
    tabs->setCurrentIndex(3);
    // The number grid of an earlier size was the active window; Ctrl+C is a
    // shortcut of the focused grid.
    QApplication::setActiveWindow(&window);
    grid->setFocus();
    QTest::qWait(50);

    report(out, "sort by text, " + size + " rows",
           measure([grid] { clickTitle(grid, 1); }, [grid] { return gridIdle(grid); }));

    grid->showFilter();
    auto *filter = grid->findChild<QLineEdit *>(QStringLiteral("filterText"));
    report(out, "filter keystroke, " + size + " rows",
           measure([filter] { QTest::keyClick(filter, Qt::Key_A); }, [grid] { return gridIdle(grid); }));
    report(out, "filter closed (Escape), " + size + " rows",
           measure([filter] { QTest::keyClick(filter, Qt::Key_Escape); }, [grid] { return gridIdle(grid); }));

    QApplication::clipboard()->clear();
    report(out, "select all + copy, " + size + " rows", measure(
               [grid] {
                   QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
                   QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
               },
               [grid] { return gridIdle(grid) && !QApplication::clipboard()->text().isEmpty(); }));
    QApplication::clipboard()->clear();

    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("sesiones.csv"));
    report(out, "save as CSV, " + size + " rows", measure([grid, &path] { grid->saveCsv(path); },
                                                           [grid, &path] { return gridIdle(grid) && QFile::exists(path); }));
    grid->clearSelection();
    grid->selectionModel()->select(
        QItemSelection(grid->model()->index(0, 0), grid->model()->index(sessions / 2, grid->model()->columnCount() - 1)),
        QItemSelectionModel::ClearAndSelect);
    QTest::qWait(50);
    report(out, "sort with half the rows selected, " + size + " rows",
           measure([grid] { clickTitle(grid, 2); }, [grid] { return gridIdle(grid); }));
    grid->clearSelection();
    measureRoundTrip(window, [button] { button->click(); });

    TZReadOnlyQuery query;
    TDataSource source;
    source.setDataSet(&query);
    DataGrid numbers;
    numbers.setModel(&source);
    numbers.resize(grid->size());
    numbers.show();
    query.adoptResult(numberedSessions(sessions));
    if (!QTest::qWaitForWindowExposed(&numbers))
        qFatal("the number grid was not shown");
    QTest::qWait(200);
    report(out, "sort by number, " + size + " rows",
           measure([&numbers] { clickTitle(&numbers, 0); }, [&numbers] { return gridIdle(&numbers); }));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    setUpApplication();
    QTextStream out(stdout);
    const QTemporaryDir settingsDirectory; // the window saves its panel texts on connect
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDirectory.path());
    const QTemporaryDir dataDirectory; // and every refresh's samples out of the user's history
    keepDataIn(dataDirectory);

    auto *window = new TformMenuPrincipal;
    window->show();
    window->findChild<QLineEdit *>(QStringLiteral("txtContrasena"))->setText(QStringLiteral("manager"));
    // --sessions N[,M…]: the grid operations alone, at N sessions, then M…
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype chosen = arguments.indexOf(QStringLiteral("--sessions"));
    if (chosen >= 0 && chosen + 1 < arguments.size()) {
        for (const QString &sessions : arguments[chosen + 1].split(u','))
            measureGrids(out, *window, sessions.toInt());
        window->close();
        return 0;
    }

    auto *button = window->findChild<QPushButton *>(QStringLiteral("bConectar"));
    auto click = [button] { button->click(); };
    // The activity window's cases on a session of their own over `sessions`.
    const auto activityAt = [&out, window, click](int sessions) {
        standinConfigure(("sessions=" + QByteArray::number(sessions)).constData());
        measureRoundTrip(*window, click);
        measureActivity(out, *window, sessions);
        measureRoundTrip(*window, click);
    };
    // --activity N[,M…]: the activity window's cases alone, at N sessions, then M…
    const qsizetype activity = arguments.indexOf(QStringLiteral("--activity"));
    if (activity >= 0 && activity + 1 < arguments.size()) {
        for (const QString &sessions : arguments[activity + 1].split(u','))
            activityAt(sessions.toInt());
        window->close();
        return 0;
    }
    standinConfigure("sessions=100000");
    report(out, "connect click, 100,000 sessions", measureRoundTrip(*window, click));
    report(out, "refresh (F5), 100,000 sessions", measureRoundTrip(*window, [window] { window->refreshViews(); }));
    measureActivity(out, *window, 100000);
    measureRoundTrip(*window, click);

    standinConfigure("attachDelayMs=3000");
    report(out, "connect click, 3 s attach", measureRoundTrip(*window, click));
    measureRoundTrip(*window, click);

    for (const int sessions : {100000, 1000000})
        measureGrids(out, *window, sessions);
    activityAt(1000000);
    window->close();
    return 0;
}
