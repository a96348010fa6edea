// Where a thin session connects: the database text of the connection panel
// resolved, without any Oracle client, into the listener addresses to try and
// the connect descriptor the NS CONNECT packet carries. The text is an Easy
// Connect string (`[tcp://]host[:port][/service][:server][/instance]`, an IPv6
// host in brackets), a full `(DESCRIPTION=...)` descriptor, or an alias of
// tnsnames.ora looked up in $TNS_ADMIN, then $ORACLE_HOME/network/admin.
// Threads: any; plain values in, a plain value out; reads only the files
// named by the environment it is given.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// What the resolution reads from the process: the two directories that may
// hold tnsnames.ora, and the client's identity that the listener is told
// (CID: program, machine, operating-system user).
struct ConnectEnvironment
{
    QString tnsAdmin;   // $TNS_ADMIN; empty when unset
    QString oracleHome; // $ORACLE_HOME; empty when unset
    QString program;
    QString machine;
    QString osUser;

    // The variables of this process, the program's name and the host's.
    static ConnectEnvironment current();
};

// One listener endpoint. The host is as written (name, IPv4 or IPv6 without
// brackets); it is resolved when connecting.
struct ListenerAddress
{
    QString host;
    quint16 port = 1521;

    friend bool operator==(const ListenerAddress &, const ListenerAddress &) = default;
};

struct ConnectTarget
{
    // In the order to try; never empty.
    QList<ListenerAddress> addresses;
    // At most one of the two is set (SERVICE_NAME, or SID for old servers);
    // neither asks for the listener's default service.
    QString serviceName;
    QString sid;
    QString server;       // SERVER=: DEDICATED, SHARED or POOLED; empty: the listener's choice
    QString instanceName; // INSTANCE_NAME; empty: any instance of the service
    // The CID the listener is told.
    QString program;
    QString machine;
    QString osUser;

    // The connect descriptor for the CONNECT packet sent to `address` (one of
    // `addresses`): (DESCRIPTION=(ADDRESS=(PROTOCOL=tcp)(HOST=..)(PORT=..))
    // (CONNECT_DATA=..(CID=(PROGRAM=..)(HOST=..)(USER=..)))), ASCII/UTF-8.
    // Every value in it was checked or quoted, so none can add or change a
    // parameter.
    QByteArray descriptorFor(const ListenerAddress &address) const;
};

// Throws Failure (Spanish text from ThinTexts.h, starting with the Oracle code
// the client library gives for the same case: ORA-12154 for a name found
// nowhere, naming the files read; ORA-12162 for an empty text, ...) when the
// text cannot be resolved or asks for what thin mode cannot do (TCPS).
// A REDIRECT's descriptor can be resolved with it too.
ConnectTarget resolveConnectTarget(const QString &text, const ConnectEnvironment &environment);
