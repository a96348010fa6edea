// What the user waits for: the connect click in the real window (logon, the
// four views, the grids fitted to their contents) and the disconnect click,
// over a v$session of --sessions N rows (100,000 by default). A click counts
// as done once the button offers the opposite action, so the measurement
// holds whether the work runs on the window's thread or on a worker.
// Prints medians of --runs clicks, the heap a connected window keeps and the
// round trips of a connect; --markdown prints one row of the README's
// scaling table instead. Under callgrind (bench/compare.sh click) only the
// second connect click is counted, after a warm-up connect and disconnect.
// Run on the offscreen platform.
#include "ApplicationSetup.h"
#include "BenchSetup.h"
#include "CountedRegion.h"
#include "UnidadMenuPrincipal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <vector>

namespace {

const QString connectText = QStringLiteral("C&onectar");
const QString disconnectText = QStringLiteral("Desc&onectar");

// Clicks and returns the milliseconds until the button reads `done`.
double click(QPushButton *button, const QString &done)
{
    QElapsedTimer timer;
    timer.start();
    button->click();
    // Waits for events rather than polling: processEvents() with a time limit
    // never sleeps, and its spinning would be counted as the click's work.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&done] {
        std::fprintf(stderr, "the button never read %s\n", qPrintable(done));
        std::exit(1);
    });
    deadline.start(std::chrono::minutes(5));
    while (button->text() != done)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return timer.nsecsElapsed() / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    setUpApplication();
    const QStringList arguments = QCoreApplication::arguments();
    const long sessions = configureSessions(arguments);
    const qsizetype runsAt = arguments.indexOf(QStringLiteral("--runs"));
    const int runs = std::max(1, runsAt >= 0 && runsAt + 1 < arguments.size() ? arguments[runsAt + 1].toInt() : 5);

    // The window saves its panel texts on connect; keep the user's file out of it.
    const QTemporaryDir settingsDirectory;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDirectory.path());
    const QTemporaryDir dataDirectory; // and every refresh's samples out of the user's history
    keepDataIn(dataDirectory);

    auto *window = new TformMenuPrincipal;
    window->show();
    window->findChild<QLineEdit *>(QStringLiteral("txtContrasena"))->setText(QStringLiteral("manager"));
    auto *button = window->findChild<QPushButton *>(QStringLiteral("bConectar"));

    click(button, disconnectText); // warm-up: the client library loads on the first connect
    click(button, connectText);

    std::vector<double> connects;
    std::vector<double> disconnects;
    std::size_t heapKept = 0;
    long roundTrips = 0;
    long fetches = 0;
    for (int run = 0; run < runs; ++run) {
        const std::size_t heapBefore = heapInUse();
        const long roundTripsBefore = standinCount(&StandinCounters::fetchRoundTrips);
        const long fetchesBefore = standinCount(&StandinCounters::fetch);
        std::optional<CountedRegion> counted;
        if (run == 0)
            counted.emplace();
        connects.push_back(click(button, disconnectText));
        counted.reset();
        heapKept = heapInUse() - std::min(heapInUse(), heapBefore);
        roundTrips = standinCount(&StandinCounters::fetchRoundTrips) - roundTripsBefore;
        fetches = standinCount(&StandinCounters::fetch) - fetchesBefore;
        disconnects.push_back(click(button, connectText));
    }
    window->close();

    if (arguments.contains(QStringLiteral("--markdown"))) {
        std::printf("| %s | %.0f ms | %.1f MB | %ld |\n",
                    qPrintable(QLocale(QLocale::English).toString(qlonglong(sessions))), median(connects),
                    heapKept / 1e6, roundTrips);
        return 0;
    }
    std::printf("connect click (4 views, %ld sessions): median %.1f ms of %d (%.1f to %.1f)\n", sessions,
                median(connects), runs, *std::min_element(connects.begin(), connects.end()),
                *std::max_element(connects.begin(), connects.end()));
    std::printf("disconnect click: median %.1f ms\n", median(disconnects));
    std::printf("heap kept by a connected window: %.2f MB\n", heapKept / 1e6);
    std::printf("connect: %ld fetch calls, %ld fetch round trips\n", fetches, roundTrips);
    return 0;
}
