// Where "Guardar como CSV…" proposes to write: a name from the grid's view
// and the time, in the folder last written to, remembered in the program's
// settings between runs.
// The window's thread only.
#pragma once

#include <QDateTime>
#include <QString>

// `<view>-<yyyymmdd-hhmmss>.csv` in the remembered folder (the home folder
// at first). `view` is shortened to letters, digits and single hyphens.
QString proposedCsvPath(const QString &view, const QDateTime &now);

// Remembers the folder of `path` for the next proposal. Best effort, like the
// panel's texts: a file that cannot be written keeps what it held.
void rememberCsvFolder(const QString &path);
