// Points the user's settings files and data folder (the history file) into a
// temporary directory for as long as the object lives, so a test never reads
// or writes a real user's file.
// Create it before the first QSettings object of the test.
#pragma once

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

class IsolatedSettings
{
public:
    IsolatedSettings()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_directory.path());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_directory.path() + QStringLiteral("/data")));
    }

    // The file the program's QSettings objects read and write.
    QString filePath() const { return QSettings().fileName(); }

private:
    QTemporaryDir m_directory;
};
