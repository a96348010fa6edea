// Finds the client library ourselves before ODPI-C sees it: ODPI-C loads a
// library once per process and keeps it, so one that lacks an entry point or
// cannot be loaded must be turned away here, with the loader's own reason,
// while the next click can still find a better one.
#include "ClientLibrary.h"

#include "DbLogging.h"
#include "DpiError.h"
#include "Failure.h"
#include "OdpiFunctions.h"

#include <QByteArray>
#include <QFileInfo>
#include <QStringList>
#include <link.h>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#if defined(_WIN32)
#error "The client library search uses dlopen; a Windows build needs a LoadLibrary port."
#else
#include <dlfcn.h>
#endif

namespace {

#if defined(__APPLE__)
#define TORVELAN_CLIENT_LIBRARY "libclntsh.dylib"
#else
#define TORVELAN_CLIENT_LIBRARY "libclntsh.so"
#endif

// Newest versioned name first after the plain one.
const char *const libraryNames[] = {
    TORVELAN_CLIENT_LIBRARY,
    TORVELAN_CLIENT_LIBRARY ".23.1",
    TORVELAN_CLIENT_LIBRARY ".21.1",
    TORVELAN_CLIENT_LIBRARY ".19.1",
    TORVELAN_CLIENT_LIBRARY ".18.1",
    TORVELAN_CLIENT_LIBRARY ".12.1",
    TORVELAN_CLIENT_LIBRARY ".11.1",
};

// What ODPI-C 4.6 looks for in the directory it is given, in its order.
const char *const namesOdpiLoads[] = {
    TORVELAN_CLIENT_LIBRARY,
    TORVELAN_CLIENT_LIBRARY ".19.1",
    TORVELAN_CLIENT_LIBRARY ".18.1",
    TORVELAN_CLIENT_LIBRARY ".12.1",
    TORVELAN_CLIENT_LIBRARY ".11.1",
    TORVELAN_CLIENT_LIBRARY ".20.1",
    TORVELAN_CLIENT_LIBRARY ".21.1",
};

// The entry points ODPI-C 4.6 calls on the program's paths: context, threaded
// standalone connection, query, fetch, close and break. ODPI-C resolves
// them one by one on first use, too late to choose another library.
const char *const requiredEntryPoints[] = {
    "OCIClientVersion", "OCIThreadProcessInit", "OCIThreadKeyInit", "OCIThreadKeyGet", "OCIThreadKeySet",
    "OCIEnvNlsCreate",  "OCINlsNumericInfoGet", "OCIHandleAlloc",   "OCIHandleFree",   "OCIDescriptorFree",
    "OCIAttrGet",       "OCIAttrSet",           "OCIErrorGet",      "OCIServerAttach", "OCIServerDetach",
    "OCISessionBegin",  "OCISessionEnd",        "OCITransRollback", "OCIStmtPrepare2", "OCIStmtExecute",
    "OCIParamGet",      "OCIDefineByPos2",      "OCIStmtFetch2",    "OCIStmtRelease",  "OCIBreak",
};

struct LibraryClose
{
    void operator()(void *handle) const { dlclose(handle); }
};

// Closed unless let go of: every refusal, and a context that cannot be
// created, leaves the library as it found it.
using LibraryHandle = std::unique_ptr<void, LibraryClose>;

struct Candidate
{
    QByteArray path;
    LibraryHandle handle;
};

// Collects the outcome of every attempt; the first library that exists but
// fails to load is the one the failure names.
class Search
{
public:
    // Through the system loader. The loader's own text tells "absent" (it
    // names the file itself) from "present but unusable" (anything else,
    // including a missing dependency, which names the dependency).
    std::optional<Candidate> tryBareName(const QByteArray &name)
    {
        return tryOpen(name, [&](const QByteArray &error) {
            return !error.startsWith(name + ": cannot open shared object file");
        });
    }

    std::optional<Candidate> tryPath(const QByteArray &path)
    {
        return tryOpen(path, [&](const QByteArray &) { return QFileInfo::exists(QString::fromLocal8Bit(path)); });
    }

    [[noreturn]] void fail() const
    {
        if (!m_firstLoadError.isEmpty())
            throw Failure(m_firstLoadError.toStdString());
        QStringList names;
        for (const char *name : libraryNames)
            names.append(QString::fromLatin1(name));
        throw Failure(QStringLiteral("No dynamic library from the list %1 found")
                          .arg(names.join(QStringLiteral(", ")))
                          .toStdString());
    }

private:
    template <typename ExistsTest>
    std::optional<Candidate> tryOpen(const QByteArray &path, ExistsTest exists)
    {
        void *handle = dlopen(path.constData(), RTLD_LAZY | RTLD_LOCAL);
        if (handle) {
            qCDebug(dbLoad) << "loaded" << path;
            return Candidate{path, LibraryHandle(handle)};
        }
        const QByteArray error = dlerror();
        qCDebug(dbLoad) << "not loaded" << path << error;
        if (m_firstLoadError.isEmpty() && exists(error))
            m_firstLoadError = QStringLiteral("Found the client library %1 but could not load it: %2")
                                   .arg(QString::fromLocal8Bit(path), QString::fromLocal8Bit(error));
        return std::nullopt;
    }

    QString m_firstLoadError;
};

Candidate findLibrary()
{
    Search search;
    for (const char *name : libraryNames)
        if (auto found = search.tryBareName(name))
            return std::move(*found);
    const QByteArray home = qgetenv("ORACLE_HOME");
    if (home.isEmpty())
        qCDebug(dbLoad) << "ORACLE_HOME is not set";
    else
        for (const char *name : libraryNames)
            if (auto found = search.tryPath(home + "/lib/" + name))
                return std::move(*found);
    search.fail();
}

// The file the loader actually opened; a bare name may have come from any
// directory of the loader's path.
QString loadedFile(const Candidate &library)
{
    link_map *map = nullptr;
    if (dlinfo(library.handle.get(), RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && *map->l_name)
        return QFileInfo(QString::fromLocal8Bit(map->l_name)).absoluteFilePath();
    return QFileInfo(QString::fromLocal8Bit(library.path)).absoluteFilePath();
}

void requireEntryPoints(const Candidate &library, const QString &file)
{
    for (const char *symbol : requiredEntryPoints) {
        if (!dlsym(library.handle.get(), symbol)) {
            throw Failure(QStringLiteral("The client library %1 has no entry point %2")
                              .arg(file, QLatin1String(symbol))
                              .toStdString());
        }
    }
}

// ODPI-C is given a directory, in which it tries only its own names.
void requireNameOdpiLoads(const QFileInfo &file)
{
    const QByteArray name = QFile::encodeName(file.fileName());
    for (const char *known : namesOdpiLoads)
        if (name == known)
            return;
    throw Failure(QStringLiteral("Found the client library %1, but ODPI-C %2 looks in %3 only for "
                                 "libclntsh.so and its versions 11.1 to 21.1: add a link %3/libclntsh.so to it")
                      .arg(file.filePath(), QLatin1String(DPI_VERSION_STRING), file.path())
                      .toStdString());
}

dpiContext *createContext(const QByteArray &directory)
{
    dpiContextCreateParams params{};
    params.defaultEncoding = "UTF-8";
    params.oracleClientLibDir = directory.constData();
    dpiContext *context = nullptr;
    dpiErrorInfo error{};
    if (odpi().dpiContext_createWithParams(DPI_MAJOR_VERSION, DPI_MINOR_VERSION, &params, &context, &error) != DPI_SUCCESS)
        throw failureFrom(error);
    return context;
}

} // namespace

dpiContext *ClientLibrary::context()
{
    static std::mutex mutex;
    static dpiContext *created = nullptr;
    const std::lock_guard lock(mutex);
    if (!created) {
        // ODPI-C first: without it no client library can serve, whichever is found.
        odpi();
        Candidate library = findLibrary();
        const QFileInfo file(loadedFile(library));
        requireEntryPoints(library, file.filePath());
        requireNameOdpiLoads(file);
        created = createContext(QFile::encodeName(file.path()));
        // Open for good from here: ODPI-C's own load of the same file shares it.
        library.handle.release();
        qCInfo(dbLoad).noquote() << "client library" << file.filePath() << "in use through ODPI-C"
                                 << DPI_VERSION_STRING;
    }
    return created;
}
