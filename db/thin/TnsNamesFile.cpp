/*
 * Looks up an alias in a tnsnames.ora file and in the files its IFILE entries include, and records
 * each file looked at in `searched`, with what became of it. A Search walks the files depth first.
 * readFile checks a path and reads it only if it is a regular file that is not already in the
 * include chain, not read before, and within the depth and count bounds. takeEntry then either
 * follows an IFILE or records a match. Every match overwrites `found`, so the last matching entry
 * in reading order wins, even one from a later included file.
 */
#include "TnsNamesFile.h"

#include "NetConfigFile.h"
#include "ThinTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

using netconfig::FileIdentity;

// As deep as Oracle's own readers follow IFILE.
constexpr int deepestInclude = 4;
// However the includes fan out, no more files than this are looked at: a
// file read once is not read again, and this bounds the rest.
constexpr int mostFiles = 32;

class Search
{
public:
    Search(const QString &alias, QStringList *searched) : m_alias(alias), m_searched(searched) {}

    void readFile(const QString &path)
    {
        struct stat status{};
        if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
            if (errno == ENOENT)
                m_searched->append(ThinTexts::tnsFileMissing(path));
            else
                m_searched->append(ThinTexts::tnsFileUnreadable(path, QString::fromLocal8Bit(std::strerror(errno))));
            return;
        }
        // The device and inode identify a file, so one file reached by two different paths counts
        // as one.
        const FileIdentity identity{status.st_dev, status.st_ino};
        // This runs before the m_read check because a file in the chain is also in m_read.
        // Checking here reports the cycle instead of skipping the file silently.
        for (qsizetype link = 0; link < m_chain.size(); ++link) {
            if (m_chain[link].identity == identity) {
                QStringList loop;
                for (qsizetype i = link; i < m_chain.size(); ++i)
                    loop.append(m_chain[i].path);
                loop.append(path);
                m_searched->append(ThinTexts::tnsFileSkipped(path, ThinTexts::tnsIncludeLoop(loop)));
                return;
            }
        }
        // Nothing is added to `searched` here, since the file was already listed when it was first
        // read.
        if (m_read.contains(identity))
            return;
        // The top file is read with an empty chain. With deepestInclude at 4, files reached
        // through up to four nested IFILEs are read, and a fifth level (chain size 5) is skipped.
        if (m_chain.size() > deepestInclude) {
            m_searched->append(ThinTexts::tnsFileSkipped(path, ThinTexts::tnsIncludedTooDeep(deepestInclude)));
            return;
        }
        if (m_read.size() >= mostFiles) {
            m_searched->append(ThinTexts::tnsFileSkipped(path, ThinTexts::tnsTooManyFiles(mostFiles)));
            return;
        }
        if (!S_ISREG(status.st_mode)) {
            m_searched->append(ThinTexts::tnsFileSkipped(path, netconfig::kindOf(status.st_mode)));
            return;
        }
        // The identity is recorded before reading, so a file whose read is refused still counts
        // toward mostFiles and is not tried again.
        m_read.append(identity);
        QByteArray contents;
        if (const QString refusal = netconfig::readRegularFile(path, identity, &contents); !refusal.isEmpty()) {
            m_searched->append(refusal);
            return;
        }
        m_searched->append(ThinTexts::tnsFileRead(path));
        // The file stays on the chain only while its own entries are read. Once it is popped, a
        // later sibling include of the same file is not taken for a loop.
        m_chain.append({identity, path});
        readEntries(QString::fromUtf8(contents), path);
        m_chain.removeLast();
    }

    std::optional<TnsEntry> found;

private:
    struct Link
    {
        FileIdentity identity;
        QString path;
    };

    void readEntries(const QString &text, const QString &path)
    {
        netconfig::forEachEntry(text, [&](const QString &names, const QString &value) { takeEntry(names, value, path); });
    }

    void takeEntry(const QString &names, const QString &value, const QString &path)
    {
        // Comma-separated names share one value, so each name is checked on its own.
        for (const QString &name : names.split(u',')) {
            const QString alias = name.trimmed();
            if (alias.compare(QStringLiteral("IFILE"), Qt::CaseInsensitive) == 0) {
                // A relative IFILE resolves against the including file's directory, and
                // QDir::filePath leaves an absolute one unchanged.
                const QString included = QFileInfo(path).dir().filePath(netconfig::unquoted(value));
                readFile(QDir::cleanPath(included));
            } else if (alias.compare(m_alias, Qt::CaseInsensitive) == 0) {
                found = TnsEntry{value, path};
            }
        }
    }

    QString m_alias;
    QStringList *m_searched;
    QList<Link> m_chain;         // the file being read and those that included it, outermost first
    QList<FileIdentity> m_read;  // every file read so far, at most mostFiles
};

} // namespace

std::optional<TnsEntry> findTnsEntry(const QString &path, const QString &alias, QStringList *searched)
{
    Search search(alias, searched);
    search.readFile(path);
    return search.found;
}
