// Reading Oracle Net's configuration files (tnsnames.ora, sqlnet.ora) as
// the connect resolves: only regular files, never one that would block, and
// none larger than a configuration file can be; then the file's entries,
// "NAME = value" at the start of a line, continued over indented lines.
// Threads: any; each call reads the file anew.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <functional>
#include <sys/types.h>

namespace netconfig {

// Thousands of entries are a few hundred KiB; anything larger is not a
// configuration file, and is not read into memory.
constexpr qint64 largestFile = 1024 * 1024;

// A file as the same file however it is named (relative path, symbolic link).
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};

// What a path names other than a regular file, in the words of the messages
// (ThinTexts::tnsIsDirectory, ...).
QString kindOf(mode_t mode);

// The contents of the regular file `expected` (as stat() found it at
// `path`), up to largestFile, into `contents`. Empty on success; else the
// text that says why it was not read (ThinTexts::tnsFileUnreadable or
// tnsFileSkipped). Opened without blocking, so that a FIFO put in its place
// after the stat() cannot hang the connect, and checked again once open.
QString readRegularFile(const QString &path, const FileIdentity &expected, QByteArray *contents);

// Calls `take` for each entry of `text`: what stands before its first '='
// and, trimmed, what follows it. An entry starts at the beginning of a line
// and goes on over the lines that start with a blank or a parenthesis; '#'
// outside quotes starts a comment; a line without '=' is no entry.
void forEachEntry(const QString &text, const std::function<void(const QString &names, const QString &value)> &take);

// A value in quotes without them.
QString unquoted(const QString &value);

} // namespace netconfig
