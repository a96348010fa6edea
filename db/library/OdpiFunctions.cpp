// The one file that loads ODPI-C. The table is filled into a local copy and
// published only when every function resolved, so no caller ever sees a
// half-filled table; the library handle is closed on every failing path.
#include "OdpiFunctions.h"

#include "DbLogging.h"
#include "Failure.h"

#include <QString>
#include <QStringList>
#include <memory>

#include <dlfcn.h>

namespace {

#define TORVELAN_TEXT(value) #value
#define TORVELAN_SONAME(major) "libodpic.so." TORVELAN_TEXT(major)
// The name the package installs for the ODPI-C major version of <dpi.h>.
constexpr const char *libraryName = TORVELAN_SONAME(DPI_MAJOR_VERSION);
#undef TORVELAN_SONAME
#undef TORVELAN_TEXT

struct LibraryClose
{
    void operator()(void *handle) const { dlclose(handle); }
};

// Sets `slot` to the library's `name`, or notes the name as missing.
template <typename Function>
void resolve(void *library, const char *name, Function *&slot, QStringList &missing)
{
    slot = reinterpret_cast<Function *>(dlsym(library, name));
    if (!slot)
        missing.append(QLatin1String(name));
}

OdpiFunctions load()
{
    std::unique_ptr<void, LibraryClose> library(dlopen(libraryName, RTLD_NOW | RTLD_LOCAL));
    if (!library) {
        const QString reason = QString::fromLocal8Bit(dlerror());
        qCDebug(dbLoad) << "not loaded" << libraryName << reason;
        throw Failure(QStringLiteral("No se puede cargar ODPI-C (%1, del paquete libodpic4), con el que el programa "
                                     "usa el cliente de Oracle: %2")
                          .arg(QLatin1String(libraryName), reason)
                          .toStdString());
    }
    OdpiFunctions table{};
    QStringList missing;
#define TORVELAN_RESOLVE(function) resolve(library.get(), #function, table.function, missing)
    TORVELAN_RESOLVE(dpiContext_createWithParams);
    TORVELAN_RESOLVE(dpiContext_initCommonCreateParams);
    TORVELAN_RESOLVE(dpiContext_getError);
    TORVELAN_RESOLVE(dpiConn_create);
    TORVELAN_RESOLVE(dpiConn_setCallTimeout);
    TORVELAN_RESOLVE(dpiConn_breakExecution);
    TORVELAN_RESOLVE(dpiConn_prepareStmt);
    TORVELAN_RESOLVE(dpiConn_newVar);
    TORVELAN_RESOLVE(dpiConn_close);
    TORVELAN_RESOLVE(dpiConn_release);
    TORVELAN_RESOLVE(dpiStmt_setFetchArraySize);
    TORVELAN_RESOLVE(dpiStmt_setPrefetchRows);
    TORVELAN_RESOLVE(dpiStmt_execute);
    TORVELAN_RESOLVE(dpiStmt_getQueryInfo);
    TORVELAN_RESOLVE(dpiStmt_define);
    TORVELAN_RESOLVE(dpiStmt_fetchRows);
    TORVELAN_RESOLVE(dpiStmt_release);
    TORVELAN_RESOLVE(dpiVar_release);
#undef TORVELAN_RESOLVE
    if (!missing.isEmpty())
        throw Failure(QStringLiteral("ODPI-C (%1) no ofrece %2, que el programa necesita: hace falta ODPI-C %3 o "
                                     "posterior")
                          .arg(QLatin1String(libraryName), missing.join(QStringLiteral(", ")),
                               QLatin1String(DPI_VERSION_STRING))
                          .toStdString());
    qCDebug(dbLoad) << "loaded" << libraryName;
    library.release(); // for good: contexts and connections live until the process ends
    return table;
}

} // namespace

const OdpiFunctions &odpi()
{
    // C++ runs this once, under its own lock; a load that throws leaves it
    // to run again on the next call.
    static const OdpiFunctions table = load();
    return table;
}
