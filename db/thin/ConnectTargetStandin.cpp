// TEMPORARY, until the resolver of ConnectTarget.h lands: only
// "host[:port][/service]" and a descriptor's first HOST and PORT (what a
// REDIRECT names). Deleted when the real resolver is merged.
#include "ConnectTarget.h"

#include "ThinFailure.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSysInfo>

// Captures the process's connect environment: TNS_ADMIN and ORACLE_HOME for finding files, and the
// program, machine and OS user that go into a descriptor's CID; an unset variable gives an empty
// string.
ConnectEnvironment ConnectEnvironment::current()
{
    ConnectEnvironment environment;
    environment.tnsAdmin = qEnvironmentVariable("TNS_ADMIN");
    environment.oracleHome = qEnvironmentVariable("ORACLE_HOME");
    environment.program = QCoreApplication::applicationName();
    environment.machine = QSysInfo::machineHostName();
    environment.osUser = qEnvironmentVariable("USER");
    return environment;
}

QByteArray ConnectTarget::descriptorFor(const ListenerAddress &address) const
{
    // SID wins whenever it is set, so sid "ORCL" yields (SID=ORCL), while an empty sid with
    // service "pdb1" yields (SERVICE_NAME=pdb1).
    const QString connectData = sid.isEmpty() ? QStringLiteral("(SERVICE_NAME=%1)").arg(serviceName)
                                              : QStringLiteral("(SID=%1)").arg(sid);
    // Host and port fill %1 and %2; the four-argument arg then fills %3 to %6 in one pass, in the
    // order given.
    return QStringLiteral("(DESCRIPTION=(ADDRESS=(PROTOCOL=tcp)(HOST=%1)(PORT=%2))(CONNECT_DATA=%3"
                          "(CID=(PROGRAM=%4)(HOST=%5)(USER=%6))))")
        .arg(address.host)
        .arg(address.port)
        .arg(connectData, program, machine, osUser)
        .toUtf8();
}

ConnectTarget resolveConnectTarget(const QString &text, const ConnectEnvironment &environment)
{
    // Every target carries the client's identity, whichever form the text has.
    ConnectTarget target;
    target.program = environment.program;
    target.machine = environment.machine;
    target.osUser = environment.osUser;
    if (text.startsWith(QLatin1Char('('))) {
        // Each search looks anywhere in the text, ignoring nesting, and takes its first match, so
        // only the first HOST and PORT written count.
        const auto host = QRegularExpression(QStringLiteral("\\(HOST=([^)]*)\\)"),
                                             QRegularExpression::CaseInsensitiveOption).match(text);
        const auto port = QRegularExpression(QStringLiteral("\\(PORT=([0-9]+)\\)"),
                                             QRegularExpression::CaseInsensitiveOption).match(text);
        const auto service = QRegularExpression(QStringLiteral("\\(SERVICE_NAME=([^)]*)\\)"),
                                                QRegularExpression::CaseInsensitiveOption).match(text);
        if (!host.hasMatch())
            throw thinFailure(QStringLiteral("ORA-12154: %1").arg(text));
        // A missing PORT gives 1521, and a missing SERVICE_NAME leaves the service empty.
        target.addresses.append({host.captured(1), quint16(port.hasMatch() ? port.captured(1).toUInt() : 1521)});
        target.serviceName = service.captured(1);
        return target;
    }
    // The host is everything before the first ':' or '/', and the port is digits only:
    // "db1:1522/orcl" gives db1, 1522 and orcl; "db1" gives port 1521 and no service; "db1:x" does
    // not match and throws.
    const auto easy = QRegularExpression(QStringLiteral("^([^:/]+)(?::([0-9]+))?(?:/(.*))?$")).match(text.trimmed());
    if (!easy.hasMatch())
        throw thinFailure(QStringLiteral("ORA-12154: %1").arg(text));
    target.addresses.append({easy.captured(1), quint16(easy.captured(2).isEmpty() ? 1521 : easy.captured(2).toUInt())});
    target.serviceName = easy.captured(3);
    return target;
}
