// The syntax of an Easy Connect (Plus) text, split into its parts as
// written; what they mean (hosts and ports valid, parameters known) is
// ConnectTarget's to decide. Threads: any.
//   [tcp://|//]host[:port][,host[:port]...][/service[:server][/instance]][?name=value[&name=value...]]
// A host may be an IPv6 address in brackets. A port given after a host
// applies also to the hosts before it that have none, back to the previous
// port ("a,b:1522" is both on 1522), as the client library reads host lists.
#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <utility>

struct EasyConnectText
{
    struct Host
    {
        QString host; // without brackets
        QString port; // as written; empty: 1521
    };
    QList<Host> hosts; // never empty
    QString service;
    QString server;
    QString instance;
    QList<std::pair<QString, QString>> parameters; // names trimmed, as written; in order
};

// Nothing, with `problem` (in the words of ThinTexts) saying where the
// reading stopped, when `text` is not of that form. A scheme other than
// tcp:// is the caller's to refuse first.
std::optional<EasyConnectText> parseEasyConnect(const QString &text, QString *problem);
