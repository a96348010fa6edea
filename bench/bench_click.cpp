// Times what the user waits for: one connect click in the real window (logon,
// the four views, the grids fitted to their contents) and the disconnect click,
// with a v$session of 100,000 rows in the stand-in client library.
// Run on the offscreen platform: QT_QPA_PLATFORM=offscreen build/bench/bench_click
#include "ApplicationSetup.h"
#include "StandinControl.h"
#include "UnidadMenuPrincipal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <vector>

namespace {

constexpr int runs = 5;

double clickMilliseconds(QPushButton *button)
{
    QElapsedTimer timer;
    timer.start();
    button->click();
    QApplication::processEvents();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    setUpApplication();
    QTextStream out(stdout);
    if (standinConfigure("sessions=100000") != 0) {
        QTextStream(stderr) << "the stand-in refused the fault set\n";
        return 1;
    }

    // The window saves its panel texts on connect; keep the user's file out of it.
    const QTemporaryDir settingsDirectory;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDirectory.path());

    auto *window = new TformMenuPrincipal;
    window->show();
    window->findChild<QLineEdit *>(QStringLiteral("txtContrasena"))->setText(QStringLiteral("manager"));
    auto *button = window->findChild<QPushButton *>(QStringLiteral("bConectar"));

    std::vector<double> connects;
    std::vector<double> disconnects;
    for (int run = 0; run < runs; ++run) {
        connects.push_back(clickMilliseconds(button));
        disconnects.push_back(clickMilliseconds(button));
    }
    window->close();

    std::sort(connects.begin(), connects.end());
    std::sort(disconnects.begin(), disconnects.end());
    out << "connect click (4 views, 100,000 sessions): median " << connects[runs / 2] << " ms ("
        << connects.front() << " to " << connects.back() << ")\n"
        << "disconnect click: median " << disconnects[runs / 2] << " ms\n";
    return 0;
}
