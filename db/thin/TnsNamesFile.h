// Net service names from a tnsnames.ora file. Threads: any; reads the file
// on each call, so an edited file counts at the next connect.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

struct TnsEntry
{
    QString value; // what follows "alias =", comments and line breaks removed
    QString file;  // the file that defines it (an IFILE's, when included)
};

// The entry for `alias` (any case) in the file at `path` and the files it
// includes with IFILE. An entry starts at the beginning of a line and goes on
// over the lines that start with a blank or a parenthesis; '#' starts a
// comment; "a, b = ..." names two aliases; a later entry replaces an earlier
// one of the same name. Appends to `searched` one text per file looked at
// (ThinTexts::tnsFileRead, tnsFileMissing, tnsFileUnreadable or
// tnsFileSkipped). Only regular files are read (a symbolic link to one is
// followed), none over 1 MiB, never one that would wait (a FIFO, a device);
// a file is read once however often it is included, an include back into
// the chain that led to it is reported as a loop, and IFILE goes 4 levels
// deep and 32 files far at most. Never blocks on a file.
std::optional<TnsEntry> findTnsEntry(const QString &path, const QString &alias, QStringList *searched);
