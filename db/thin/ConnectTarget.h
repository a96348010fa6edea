// Where a thin session connects: the database text of the connection panel
// resolved, without any Oracle client, into the connect descriptions to try,
// their listener addresses and the connect descriptor each CONNECT packet
// carries. The text is an Easy Connect (Plus) string (see EasyConnectText.h),
// a `(DESCRIPTION=...)` or `(DESCRIPTION_LIST=...)` descriptor, or an alias
// of tnsnames.ora looked up in $TNS_ADMIN, then $ORACLE_HOME/network/admin
// (with sqlnet.ora's NAMES.DEFAULT_DOMAIN added to a name without one).
// Threads: any; plain values in, a plain value out; reads only the files
// named by the environment it is given.
#pragma once

#include "ConnectTiming.h"
#include "NameValueText.h"

#include <QByteArray>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <optional>

// What the resolution reads from the process: the two directories that may
// hold tnsnames.ora and sqlnet.ora, and the client's identity that the
// listener is told (CID: program, machine, operating-system user).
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

// An ADDRESS, or an ADDRESS_LIST of addresses and further lists.
struct AddressNode
{
    std::optional<ListenerAddress> address; // set: an ADDRESS, no children
    QList<AddressNode> children;
    bool loadBalance = false; // LOAD_BALANCE=on: the children in a random order
    bool failover = true;     // FAILOVER=off: the first child alone (after any shuffle)

    // The addresses under this node, at every depth.
    qsizetype addressCount() const;
    // The first address written under this node, which must hold one.
    const ListenerAddress &firstAddress() const;
};

// One DESCRIPTION: its addresses, what the listener is asked for, and how
// long and how often to try.
struct ConnectDescription
{
    AddressNode addresses; // a list: the description's own
    // At most one of the two is set (SERVICE_NAME, or SID for old servers);
    // neither asks for the listener's default service.
    QString serviceName;
    QString sid;
    QString server;       // SERVER=: DEDICATED, SHARED or POOLED; empty: the listener's choice
    QString instanceName; // INSTANCE_NAME; empty: any instance of the service
    // The description's own, then sqlnet.ora's; what neither sets is the session's.
    ConnectTiming timing;
    // ENABLE=BROKEN: TCP keepalive with the system's timing, where no
    // EXPIRE_TIME gives one.
    bool enableBroken = false;
    // SOURCE_ROUTE=yes: the description as written, which the CONNECT
    // carries whole to the first address (a Connection Manager), the only
    // one dialled.
    std::optional<NameValue> sourceRoute;
};

struct ConnectTarget
{
    // A DESCRIPTION_LIST's descriptions in the written order, or the one
    // description; never empty, and each has an address.
    QList<ConnectDescription> descriptions;
    bool loadBalance = false; // the DESCRIPTION_LIST's LOAD_BALANCE (on by default there)
    bool failover = true;     // the DESCRIPTION_LIST's FAILOVER
    // The CID the listener is told.
    QString program;
    QString machine;
    QString osUser;

    // One connection attempt: a description's address in one of its passes.
    struct Attempt
    {
        qsizetype description = 0; // index in `descriptions`
        ListenerAddress address;
        int pass = 0; // 0, then 1 .. RETRY_COUNT
    };
    // Every attempt in the order made, as the client library makes them:
    // the descriptions (shuffled with `random` under LOAD_BALANCE, the
    // first alone without FAILOVER), and for each, its addresses
    // (LOAD_BALANCE and FAILOVER of each list the same way, the first alone
    // under SOURCE_ROUTE) over 1 + RETRY_COUNT passes. Never more than
    // mostAttempts, which resolution checks.
    QList<Attempt> attempts(QRandomGenerator &random) const;
    static constexpr int mostAttempts = 64;

    // The first address written, where a REDIRECT's descriptor leads.
    const ListenerAddress &firstAddress() const;

    // The connect descriptor for the CONNECT packet sent to `address` (one
    // of `description`'s): (DESCRIPTION=(ADDRESS=(PROTOCOL=tcp)(HOST=..)
    // (PORT=..))(CONNECT_DATA=..(CID=(PROGRAM=..)(HOST=..)(USER=..)))), or
    // under SOURCE_ROUTE the description as written with the CID in its
    // CONNECT_DATA; ASCII/UTF-8. Every value in it was checked or is
    // written quoted, so none can add or change a parameter.
    QByteArray descriptorFor(const ConnectDescription &description, const ListenerAddress &address) const;
};

// Throws Failure (Oracle's text for the code the client library gives for
// the same case, our Spanish details after it: ORA-12154 for a name found
// nowhere, naming the files read, or for a malformed text or an Easy Connect
// parameter not known; ORA-12162 for an empty text, ...) when the text
// cannot be resolved, asks for what thin mode cannot do (TCPS), or for more
// than the bounds: 16 descriptions, 32 addresses in one, mostAttempts in all.
// A REDIRECT's descriptor can be resolved with it too.
ConnectTarget resolveConnectTarget(const QString &text, const ConnectEnvironment &environment);
