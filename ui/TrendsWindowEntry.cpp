// The Tendencias window's module: what TrendsModule looks up when the window
// first opens.
#include "TrendsEntryPoints.h"
#include "TrendsWindow.h"

#include <QStringList>
#include <type_traits>

extern "C" {

Q_DECL_EXPORT QWidget *torvelan_open_trends_window(DatabaseMonitor &monitor, QWidget *parent)
{
    return new TrendsWindow(monitor, parent);
}

Q_DECL_EXPORT void torvelan_show_trends_tablespaces(QWidget *window, const QStringList &tablespaces)
{
    static_cast<TrendsWindow *>(window)->showTablespaces(tablespaces);
}

} // extern "C"

// The names TrendsModule looks up are these functions'.
static_assert(std::is_same_v<decltype(torvelan_open_trends_window), trendsentry::OpenWindow>);
static_assert(std::is_same_v<decltype(torvelan_show_trends_tablespaces), trendsentry::ShowTablespaces>);
