/*
 * Reads a configuration file through a descriptor, checks once it is open that it is still the
 * regular file the caller's stat() found, and stops at largestFile. It then cuts the text into
 * entries: lines that start with a blank or parenthesis join the entry before them, and '#'
 * outside quotes ends a line. Each entry goes to the callback as the text before its first '=' and
 * the trimmed rest.
 */
#include "NetConfigFile.h"

#include "ThinTexts.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace netconfig {
namespace {

// The line up to a '#' that is not inside quotes.
QStringView withoutComment(QStringView line)
{
    // The quote character that opened the current quoted run, or null outside one, so that in `A =
    // "x#y" # note` only the second '#' starts the comment.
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
    // The line must not be empty; forEachEntry skips empty lines before calling this.
    const QChar first = line.front();
    return first == u' ' || first == u'\t' || first == u'(' || first == u')';
}

void takeEntry(const QString &entry, const std::function<void(const QString &, const QString &)> &take)
{
    // Only the first '=' splits, so "A = (X=1)" gives the name "A " untrimmed and the value
    // "(X=1)"; the empty entry held before the first line has no '=' and is dropped.
    const qsizetype equals = entry.indexOf(u'=');
    if (equals >= 0)
        take(entry.left(equals), entry.mid(equals + 1).trimmed());
}

} // namespace

QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return ThinTexts::tnsIsDirectory();
    if (S_ISFIFO(mode))
        return ThinTexts::tnsIsFifo();
    if (S_ISSOCK(mode))
        return ThinTexts::tnsIsSocket();
    // Every other mode that is not regular, such as a character or block device, is reported as a
    // device.
    return ThinTexts::tnsIsDevice();
}

QString readRegularFile(const QString &path, const FileIdentity &expected, QByteArray *contents)
{
    const auto systemError = [&path] { return ThinTexts::tnsFileUnreadable(path, QString::fromLocal8Bit(std::strerror(errno))); };
    // O_NONBLOCK keeps open() from waiting on a FIFO that has no writer.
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
            // A full buffer doubles, up to largestFile + 1 bytes, so filling that last size proves
            // the file is too large; from an st_size of 0 it grows 4096, 8192 and so on up to
            // 1048577.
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
        // Cuts off the unused tail; after an error it still holds whatever was read.
        contents->truncate(filled);
    }
    ::close(descriptor);
    return refusal;
}

void forEachEntry(const QString &text, const std::function<void(const QString &, const QString &)> &take)
{
    QString entry;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        // A comment line neither ends nor extends the entry, so continuation lines after it still
        // join that entry.
        if (line.isEmpty() || line.front() == u'#')
            continue;
        if (continuesEntry(line)) {
            entry += u' ';
            entry += withoutComment(line);
            continue;
        }
        // A line at column one starts a new entry, so the finished one is handed on first; the
        // last entry is handed on after the loop.
        takeEntry(entry, take);
        entry = withoutComment(line).toString();
    }
    takeEntry(entry, take);
}

QString unquoted(const QString &value)
{
    // Only a matching pair comes off, so "'a\"" and a lone quote stay as they are.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace netconfig
