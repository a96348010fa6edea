// The two functions the Tendencias window's module exports, by name and
// type: the module defines them, TrendsModule looks them up.
// Threads: the window's only.
#pragma once

#include <QStringList>

class DatabaseMonitor;
class QWidget;

namespace trendsentry {

// A new Tendencias window over `parent`, which owns `monitor`; it deletes
// itself when closed.
using OpenWindow = QWidget *(DatabaseMonitor &monitor, QWidget *parent);
inline constexpr const char *openWindowName = "torvelan_open_trends_window";

// Checks `tablespaces` in a window OpenWindow made.
using ShowTablespaces = void(QWidget *window, const QStringList &tablespaces);
inline constexpr const char *showTablespacesName = "torvelan_show_trends_tablespaces";

} // namespace trendsentry
