#include "TnsNamesFile.h"

#include "ThinTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As deep as Oracle's own readers follow IFILE.
constexpr int deepestInclude = 4;
// However the includes fan out, no more files than this are looked at: a
// file read once is not read again, and this bounds the rest.
constexpr int mostFiles = 32;
// A tnsnames.ora of thousands of entries is a few hundred KiB; anything
// larger is not one, and is not read into memory.
constexpr qint64 largestFile = 1024 * 1024;

// The line up to a '#' that is not inside quotes.
QStringView withoutComment(QStringView line)
{
    QChar quote;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'#') {
            return line.left(i);
        }
    }
    return line;
}

bool continuesEntry(QStringView line)
{
    const QChar first = line.front();
    return first == u' ' || first == u'\t' || first == u'(' || first == u')';
}

QString unquoted(const QString &value)
{
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

// What a path names other than a regular file, in the words of the message.
QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return ThinTexts::tnsIsDirectory();
    if (S_ISFIFO(mode))
        return ThinTexts::tnsIsFifo();
    if (S_ISSOCK(mode))
        return ThinTexts::tnsIsSocket();
    return ThinTexts::tnsIsDevice();
}

// A file as the same file however it is named (relative path, symbolic link).
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};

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
        const FileIdentity identity{status.st_dev, status.st_ino};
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
        if (m_read.contains(identity))
            return;
        if (m_chain.size() > deepestInclude) {
            m_searched->append(ThinTexts::tnsFileSkipped(path, ThinTexts::tnsIncludedTooDeep(deepestInclude)));
            return;
        }
        if (m_read.size() >= mostFiles) {
            m_searched->append(ThinTexts::tnsFileSkipped(path, ThinTexts::tnsTooManyFiles(mostFiles)));
            return;
        }
        if (!S_ISREG(status.st_mode)) {
            m_searched->append(ThinTexts::tnsFileSkipped(path, kindOf(status.st_mode)));
            return;
        }
        m_read.append(identity);
        QByteArray contents;
        if (const QString refusal = readRegularFile(path, identity, &contents); !refusal.isEmpty()) {
            m_searched->append(refusal);
            return;
        }
        m_searched->append(ThinTexts::tnsFileRead(path));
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

    // The contents of the regular file `expected`, up to the size cap, into
    // `contents`; on failure, the text for `searched`. Opened without
    // blocking, so that a FIFO put in its place after the stat() cannot hang
    // the connect, and checked again once open.
    static QString readRegularFile(const QString &path, const FileIdentity &expected, QByteArray *contents)
    {
        const auto systemError = [&path] { return ThinTexts::tnsFileUnreadable(path, QString::fromLocal8Bit(std::strerror(errno))); };
        const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (descriptor < 0)
            return systemError();
        QString refusal;
        struct stat status{};
        if (::fstat(descriptor, &status) != 0) {
            refusal = systemError();
        } else if (!S_ISREG(status.st_mode)) {
            refusal = ThinTexts::tnsFileSkipped(path, kindOf(status.st_mode));
        } else if (FileIdentity{status.st_dev, status.st_ino} != expected) {
            refusal = ThinTexts::tnsFileSkipped(path, ThinTexts::tnsFileReplaced());
        } else {
            // st_size can understate (a file still growing, a file of /proc),
            // so the cap is on the bytes read, one past it saying it is exceeded.
            contents->resize(qsizetype(std::clamp<qint64>(status.st_size + 1, 4096, largestFile + 1)));
            qsizetype filled = 0;
            while (refusal.isEmpty()) {
                if (filled == contents->size()) {
                    if (filled > largestFile) {
                        refusal = ThinTexts::tnsFileSkipped(path, ThinTexts::tnsFileTooLarge(largestFile));
                        break;
                    }
                    contents->resize(qsizetype(std::min<qint64>(qint64(filled) * 2, largestFile + 1)));
                }
                const ssize_t got = ::read(descriptor, contents->data() + filled, std::size_t(contents->size() - filled));
                if (got > 0)
                    filled += got;
                else if (got == 0)
                    break;
                else if (errno != EINTR)
                    refusal = systemError();
            }
            contents->truncate(filled);
        }
        ::close(descriptor);
        return refusal;
    }

    void readEntries(const QString &text, const QString &path)
    {
        QString entry;
        for (QStringView line : QStringView(text).split(u'\n')) {
            if (line.endsWith(u'\r'))
                line.chop(1);
            if (line.isEmpty() || line.front() == u'#')
                continue;
            if (continuesEntry(line)) {
                entry += u' ';
                entry += withoutComment(line);
                continue;
            }
            takeEntry(entry, path);
            entry = withoutComment(line).toString();
        }
        takeEntry(entry, path);
    }

    void takeEntry(const QString &entry, const QString &path)
    {
        const qsizetype equals = entry.indexOf(u'=');
        if (equals < 0)
            return;
        const QString value = entry.mid(equals + 1).trimmed();
        for (const QString &name : entry.left(equals).split(u',')) {
            const QString alias = name.trimmed();
            if (alias.compare(QStringLiteral("IFILE"), Qt::CaseInsensitive) == 0) {
                const QString included = QFileInfo(path).dir().filePath(unquoted(value));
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
