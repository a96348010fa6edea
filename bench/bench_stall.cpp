// How long the window's event loop stalls while a round trip runs: the
// longest gap between two ticks of a 1 ms timer during a connect click with
// 100,000 sessions and during a 3 s attach (goal: at most 50 ms each), and
// how long one refresh of the four views takes with 100,000 sessions.
// Run on the offscreen platform:
//   QT_QPA_PLATFORM=offscreen LD_LIBRARY_PATH=build/standin/home/lib build/bench/bench_stall
#include "ApplicationSetup.h"
#include "StandinControl.h"
#include "UnidadMenuPrincipal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <algorithm>

namespace {

constexpr double goalMilliseconds = 50;

struct RoundTrip
{
    double longestStall = 0; // ms
    double duration = 0;     // ms
};

// Runs `start` and turns the event loop until the window is idle again,
// watching the gaps between timer ticks.
template <typename Start>
RoundTrip measure(TformMenuPrincipal &window, Start start)
{
    const auto *busy = window.findChild<QLabel *>(QStringLiteral("busyIndicator"));
    RoundTrip trip;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        trip.longestStall = std::max(trip.longestStall, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    QElapsedTimer whole;
    whole.start();
    sinceTick.start();
    ticker.start(1);
    start();
    if (!QTest::qWaitFor([busy] { return busy->text().isEmpty(); }, 120000))
        qFatal("the round trip did not end within two minutes");
    trip.longestStall = std::max(trip.longestStall, sinceTick.nsecsElapsed() / 1e6);
    trip.duration = whole.nsecsElapsed() / 1e6;
    return trip;
}

void report(QTextStream &out, const char *what, const RoundTrip &trip)
{
    out << what << ": longest stall " << trip.longestStall << " ms (goal <= " << goalMilliseconds << " ms, ratio "
        << trip.longestStall / goalMilliseconds << "), round trip " << trip.duration << " ms\n";
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    setUpApplication();
    QTextStream out(stdout);
    const QTemporaryDir settingsDirectory; // the window saves its panel texts on connect
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDirectory.path());

    auto *window = new TformMenuPrincipal;
    window->show();
    window->findChild<QLineEdit *>(QStringLiteral("txtContrasena"))->setText(QStringLiteral("manager"));
    auto *button = window->findChild<QPushButton *>(QStringLiteral("bConectar"));
    auto click = [button] { button->click(); };

    standinConfigure("sessions=100000");
    report(out, "connect click, 100,000 sessions", measure(*window, click));
    report(out, "refresh (F5), 100,000 sessions", measure(*window, [window] { window->refreshViews(); }));
    measure(*window, click);

    standinConfigure("attachDelayMs=3000");
    report(out, "connect click, 3 s attach", measure(*window, click));
    measure(*window, click);
    window->close();
    return 0;
}
