// A click starts a round trip on the monitor's worker; the window's busy
// indicator tells when it has ended.
#pragma once

#include <QLabel>
#include <QTest>
#include <QWidget>

// Waits (turning the event loop) until the window runs no round trip.
inline bool roundTripEnded(const QWidget *window)
{
    const auto *busy = window->findChild<QLabel *>(QStringLiteral("busyIndicator"));
    return busy && QTest::qWaitFor([busy] { return busy->text().isEmpty(); }, 60000);
}
