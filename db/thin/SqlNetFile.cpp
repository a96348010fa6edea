/*
 * Reads the first sqlnet.ora among the given paths that exists, then parses its entries into a
 * SqlNetSettings. NAMES.DEFAULT_DOMAIN is kept with its leading dots stripped. Each timing
 * parameter is handed to ConnectTiming under its descriptor name, and a value it rejects throws. A
 * file that exists but is not a regular file, or fails to read, is logged and yields empty
 * settings.
 */
#include "SqlNetFile.h"

#include "DbLogging.h"
#include "NetConfigFile.h"
#include "ThinFailure.h"
#include "ThinTexts.h"

#include <QFile>

#include <sys/stat.h>

namespace {

// sqlnet.ora's name for each timing option of a DESCRIPTION.
struct Setting
{
    QLatin1StringView file;
    QLatin1StringView descriptor;
};
// Each file parameter maps to the name a DESCRIPTION uses, so ConnectTiming::set checks both kinds
// of value alike.
constexpr Setting timingSettings[] = {
    {QLatin1StringView("SQLNET.EXPIRE_TIME"), QLatin1StringView("EXPIRE_TIME")},
    {QLatin1StringView("TCP.CONNECT_TIMEOUT"), QLatin1StringView("TRANSPORT_CONNECT_TIMEOUT")},
    {QLatin1StringView("SQLNET.OUTBOUND_CONNECT_TIMEOUT"), QLatin1StringView("CONNECT_TIMEOUT")},
};

SqlNetSettings settingsIn(const QString &path, const QString &text)
{
    SqlNetSettings settings;
    settings.file = path;
    netconfig::forEachEntry(text, [&](const QString &names, const QString &value) {
        const QString name = names.trimmed();
        const QString literal = netconfig::unquoted(value);
        if (name.compare(QLatin1String("NAMES.DEFAULT_DOMAIN"), Qt::CaseInsensitive) == 0) {
            settings.defaultDomain = literal;
            // For example, "..example.com" becomes "example.com".
            while (settings.defaultDomain.startsWith(u'.'))
                settings.defaultDomain.remove(0, 1);
            return;
        }
        // The three file names differ, so at most one entry matches a name. Unknown parameters
        // fall through untouched.
        for (const Setting &setting : timingSettings) {
            if (name.compare(setting.file, Qt::CaseInsensitive) != 0)
                continue;
            QString problem;
            settings.timing.set(QString(setting.descriptor), literal, &problem);
            if (!problem.isEmpty())
                throw thinFailure(ThinTexts::badSqlNetSetting(path, name, problem));
        }
    });
    return settings;
}

} // namespace

SqlNetSettings readSqlNetSettings(const QStringList &paths)
{
    for (const QString &path : paths) {
        struct stat status{};
        // A path that stat cannot reach counts as absent, and the next path is tried.
        if (::stat(QFile::encodeName(path).constData(), &status) != 0)
            continue;
        QString refusal;
        QByteArray contents;
        if (!S_ISREG(status.st_mode))
            refusal = ThinTexts::tnsFileSkipped(path, netconfig::kindOf(status.st_mode));
        else
            refusal = netconfig::readRegularFile(path, {status.st_dev, status.st_ino}, &contents);
        if (!refusal.isEmpty()) {
            qCWarning(dbSql).noquote() << "sqlnet.ora passed over:" << refusal;
            // A file that is present but refused ends the search. Later paths are not tried.
            return {};
        }
        return settingsIn(path, QString::fromUtf8(contents));
    }
    return {};
}
