/*
 * Loads the Tendencias module with dlopen on first use and forwards openWindow and showTablespaces
 * to the two functions it exports. entryPoints keeps both pointers in a function-local static. A
 * failed load throws Failure and leaves that static empty, so the next call tries the load again.
 */
#include "TrendsModule.h"
#include "Failure.h"
#include "Texts.h"
#include "TrendsEntryPoints.h"

#include <dlfcn.h>

namespace trendsmodule {
namespace {

constexpr const char *moduleName = "libtorvelan-trends.so";

struct EntryPoints
{
    trendsentry::OpenWindow *openWindow = nullptr;
    trendsentry::ShowTablespaces *showTablespaces = nullptr;
};

[[noreturn]] void fail(const QString &reason)
{
    throw Failure(Texts::trendsModuleMissing(QLatin1String(moduleName), reason).toStdString());
}

template <typename Function>
Function *lookUp(void *module, const char *name)
{
    // dlsym returns null for a name the module lacks, and lookUp turns that into a Failure that
    // names the function.
    auto *function = reinterpret_cast<Function *>(dlsym(module, name));
    if (!function)
        fail(Texts::missingFunction(QLatin1String(name)));
    return function;
}

// Loaded once and kept for the program's life: windows it made may still be
// open, and unloading Qt Charts under them would leave their code unmapped.
const EntryPoints &entryPoints()
{
    static EntryPoints loaded;
    if (loaded.openWindow)
        return loaded;
    // RTLD_NOW resolves every symbol at load time, so an unresolved dependency fails here rather
    // than at a later call.
    void *module = dlopen(moduleName, RTLD_NOW | RTLD_LOCAL);
    if (!module)
        fail(QString::fromLocal8Bit(dlerror()));
    EntryPoints found;
    try {
        found.openWindow = lookUp<trendsentry::OpenWindow>(module, trendsentry::openWindowName);
        found.showTablespaces = lookUp<trendsentry::ShowTablespaces>(module, trendsentry::showTablespacesName);
    } catch (...) {
        // A module that lacks either function is closed before the Failure propagates.
        dlclose(module);
        throw;
    }
    loaded = found;
    return loaded;
}

} // namespace

QWidget *openWindow(DatabaseMonitor &monitor, QWidget *parent)
{
    return entryPoints().openWindow(monitor, parent);
}

void showTablespaces(QWidget *window, const QStringList &tablespaces)
{
    entryPoints().showTablespaces(window, tablespaces);
}

} // namespace trendsmodule
