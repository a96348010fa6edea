/*
 * Builds a suggested CSV path from a view name, a timestamp and a folder stored in QSettings under
 * csv/folder. It also stores back the folder of a file that was written.
 */
#include "CsvFileChoice.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

namespace {

const QString folderKey = QStringLiteral("csv/folder");

} // namespace

QString proposedCsvPath(const QString &view, const QDateTime &now)
{
    QString name = view;
    name.remove(u'&'); // a tab's mnemonic
    static const QRegularExpression notWord(QStringLiteral("[^\\w]+"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    // Each run of non-word characters becomes one hyphen, and hyphens at the ends are stripped.
    // For example, "Sesiones activas" becomes "Sesiones-activas".
    name.replace(notWord, QStringLiteral("-"));
    name.remove(QRegularExpression(QStringLiteral("^-+|-+$")));
    // A view name with no word character falls back to this name.
    if (name.isEmpty())
        name = QStringLiteral("datos");
    const QString file = name + now.toString(QStringLiteral("-yyyyMMdd-HHmmss")) + QStringLiteral(".csv");

    const QVariant stored = QSettings().value(folderKey);
    // A stored value that is not a string, or a folder that no longer exists, falls back to the
    // home folder.
    const QString folder = stored.typeId() == QMetaType::QString && QFileInfo(stored.toString()).isDir()
                               ? stored.toString()
                               : QDir::homePath();
    return QDir(folder).filePath(file);
}

void rememberCsvFolder(const QString &path)
{
    // The absolute folder is stored, so a relative path still gives a folder that can be found on
    // the next run.
    QSettings().setValue(folderKey, QFileInfo(path).absolutePath());
}
