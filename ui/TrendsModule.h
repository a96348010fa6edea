// The Tendencias window lives in a module of its own, loaded at its first
// opening, so that start-up maps neither Qt Charts nor Qt SVG: the program
// pays for them only when a user asks for the charts. The module is found
// through the program's run path (next to the program in the build, in the
// program's private library folder once installed). Threads: the window's only.
#pragma once

#include <QStringList>

class DatabaseMonitor;
class QWidget;

namespace trendsmodule {

// A new Tendencias window over `parent`, which must own `monitor`; it
// deletes itself when closed. Throws Failure, naming the module and the
// loader's reason, when the module or one of its functions is missing.
QWidget *openWindow(DatabaseMonitor &monitor, QWidget *parent);

// Checks `tablespaces` in a window openWindow made.
void showTablespaces(QWidget *window, const QStringList &tablespaces);

} // namespace trendsmodule
