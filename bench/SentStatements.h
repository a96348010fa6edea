// The monitoring statements as the program sends them (UTF-8, CR LF after
// every line), in the order the window refreshes its views, for the raw loops
// that stand beside the program.
#pragma once

#include "MonitoringViews.h"

#include <QByteArray>
#include <vector>

inline QByteArray sentText(const QStringList &lines)
{
    QByteArray text;
    for (const QString &line : lines)
        text += line.toUtf8() + "\r\n";
    return text;
}

inline std::vector<QByteArray> viewStatements()
{
    std::vector<QByteArray> texts;
    for (const ViewDefinition &view : monitoringViews)
        texts.push_back(sentText(view.statement));
    return texts;
}
