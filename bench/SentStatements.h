// The four monitoring statements as the program sends them (UTF-8, CR LF
// after every line), in the order the window refreshes its views, for the
// raw loops that stand beside the program.
#pragma once

#include "MonitoringStatements.h"

#include <QByteArray>
#include <array>

inline QByteArray sentText(const QStringList &lines)
{
    QByteArray text;
    for (const QString &line : lines)
        text += line.toUtf8() + "\r\n";
    return text;
}

inline std::array<QByteArray, 4> viewStatements()
{
    using namespace MonitoringStatements;
    return {sentText(tablespaces), sentText(dataFiles), sentText(sessionsByProgram), sentText(sessionsByUser)};
}
