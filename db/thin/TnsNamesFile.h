// Net service names from a tnsnames.ora file. Any thread; reads the file on
// each call, so an edited file counts at the next connect.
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
// (ThinTexts::tnsFileRead, tnsFileMissing or tnsFileUnreadable).
std::optional<TnsEntry> findTnsEntry(const QString &path, const QString &alias, QStringList *searched);
