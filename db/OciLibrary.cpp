// Finds, loads and resolves the client library. A failure keeps the most
// useful loader message: a library that exists but cannot be loaded matters
// more to the user than the names that were simply absent.
#include "OciLibrary.h"

#include "DbLogging.h"
#include "Failure.h"

#include <QByteArray>
#include <QFileInfo>
#include <QStringList>
#include <optional>

#if defined(_WIN32)
#error "The client library loader uses dlopen; a Windows build needs a LoadLibrary port."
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

struct Candidate
{
    QByteArray path;
    void *handle = nullptr;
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
            return Candidate{path, handle};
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

std::optional<Candidate> findLibrary()
{
    Search search;
    for (const char *name : libraryNames)
        if (auto found = search.tryBareName(name))
            return found;
    const QByteArray home = qgetenv("ORACLE_HOME");
    if (home.isEmpty())
        qCDebug(dbLoad) << "ORACLE_HOME is not set";
    else
        for (const char *name : libraryNames)
            if (auto found = search.tryPath(home + "/lib/" + name))
                return found;
    search.fail();
}

// Every entry point at once; a missing one unloads the library again.
OciLibrary resolve(const Candidate &library)
{
    OciLibrary resolved;
    auto lookUp = [&](const char *symbol) {
        void *address = dlsym(library.handle, symbol);
        if (!address) {
            dlclose(library.handle);
            throw Failure(QStringLiteral("The client library %1 has no entry point %2")
                              .arg(QString::fromLocal8Bit(library.path), QLatin1String(symbol))
                              .toStdString());
        }
        return address;
    };
#define TORVELAN_OCI_RESOLVE(name) \
    resolved.name = reinterpret_cast<oci::signature::name *>(lookUp(#name));
    TORVELAN_OCI_ENTRY_POINTS(TORVELAN_OCI_RESOLVE)
#undef TORVELAN_OCI_RESOLVE
    return resolved;
}

} // namespace

const OciLibrary &OciLibrary::load()
{
    static std::optional<OciLibrary> loaded;
    if (!loaded)
        loaded = resolve(*findLibrary());
    return *loaded;
}
