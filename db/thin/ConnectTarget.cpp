#include "ConnectTarget.h"

#include "Failure.h"
#include "NameValueText.h"
#include "ThinFailure.h"
#include "ThinTexts.h"
#include "TnsNamesFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QSysInfo>
#include <algorithm>
#include <pwd.h>
#include <unistd.h>

namespace {

// What may stand in a descriptor without changing its structure. A host is a
// name, an IPv4 or an IPv6 address (zone included); a service, SID or
// instance name what Oracle allows in them. Anything else is refused rather
// than escaped: no real name needs it.
const QRegularExpression hostPattern(QStringLiteral("^[A-Za-z0-9._:%-]+$"));
const QRegularExpression namePattern(QStringLiteral("^[A-Za-z0-9._$#-]+$"));
// The CID is information for the listener's log; other characters become '_'.
const QRegularExpression cidUnsafe(QStringLiteral("[^A-Za-z0-9._@+/-]"));

// Worded as every failure of the thin path: "SQL Error: ORA-nnnnn: ...".
[[noreturn]] void fail(const QString &message)
{
    throw thinFailure(message);
}

// Where the text being resolved came from, for the messages: typed in the
// panel, or an alias's entry in a file.
struct TextSource
{
    QString typed;
    QString alias;
    QString file;

    [[noreturn]] void malformed(const QString &problem) const
    {
        if (file.isEmpty())
            fail(ThinTexts::malformedConnectText(typed, problem));
        fail(ThinTexts::malformedAliasEntry(alias, file, problem));
    }
};

bool startsWith(const QString &text, const char *prefix)
{
    return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

// Empty when the port is fine.
QString portProblem(const QString &text, quint16 *port)
{
    bool ok = false;
    const uint value = text.toUInt(&ok);
    const bool digitsOnly = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
    if (!ok || !digitsOnly || value == 0 || value > 65535)
        return ThinTexts::badPort(text);
    *port = quint16(value);
    return {};
}

void checkName(const QString &what, const QString &value, const TextSource &source)
{
    if (!value.isEmpty() && !namePattern.match(value).hasMatch())
        source.malformed(ThinTexts::badName(what, value));
}

// The connect data as a ConnectTarget holds it, checked.
void setConnectData(ConnectTarget &target, const QString &service, const QString &sid, const QString &server,
                    const QString &instance, const TextSource &source)
{
    if (!service.isEmpty() && !sid.isEmpty())
        source.malformed(ThinTexts::serviceAndSid());
    checkName(QStringLiteral("SERVICE_NAME"), service, source);
    checkName(QStringLiteral("SID"), sid, source);
    checkName(QStringLiteral("INSTANCE_NAME"), instance, source);
    const QString upperServer = server.toUpper();
    if (!server.isEmpty() && upperServer != u"DEDICATED" && upperServer != u"SHARED" && upperServer != u"POOLED")
        source.malformed(ThinTexts::badServer(server));
    target.serviceName = service;
    target.sid = sid;
    target.server = upperServer;
    target.instanceName = instance;
}

// Up to the first of `stops` (or the end), advancing `at` to it.
QString readUpTo(const QString &text, qsizetype &at, QStringView stops)
{
    const qsizetype start = at;
    while (at < text.size() && !stops.contains(text[at]))
        ++at;
    return text.mid(start, at - start);
}

// [tcp://][//]host[:port][/service][:server][/instance]
ConnectTarget fromEasyConnect(const QString &text, const TextSource &source)
{
    QString rest = text;
    if (startsWith(rest, "tcps://"))
        fail(ThinTexts::tcpsNotSupported());
    if (startsWith(rest, "tcp://"))
        rest.remove(0, 6);
    else if (rest.startsWith(u"//"))
        rest.remove(0, 2);

    qsizetype at = 0;
    ListenerAddress address;
    if (rest.startsWith(u'[')) {
        const qsizetype close = rest.indexOf(u']');
        if (close < 0)
            source.malformed(ThinTexts::expectedAt(QStringLiteral("«]»"), text.size()));
        address.host = rest.mid(1, close - 1);
        at = close + 1;
    } else {
        address.host = readUpTo(rest, at, u":/");
    }
    if (!hostPattern.match(address.host).hasMatch())
        source.malformed(ThinTexts::badHost(address.host));
    if (at < rest.size() && rest[at] == u':') {
        const QString port = readUpTo(rest, ++at, u"/");
        if (const QString problem = portProblem(port, &address.port); !problem.isEmpty())
            source.malformed(problem);
    }
    QString service, server, instance;
    if (at < rest.size() && rest[at] == u'/') {
        service = readUpTo(rest, ++at, u":/");
        if (at < rest.size() && rest[at] == u':')
            server = readUpTo(rest, ++at, u"/");
        if (at < rest.size() && rest[at] == u'/')
            instance = readUpTo(rest, ++at, u"");
    }
    if (at < rest.size())
        source.malformed(ThinTexts::expectedAt(ThinTexts::endOfText(), text.size() - rest.size() + at));

    ConnectTarget target;
    target.addresses.append(address);
    setConnectData(target, service, QString(), server, instance, source);
    return target;
}

ListenerAddress addressOf(const NameValue &node)
{
    const NameValue *protocol = node.child(u"PROTOCOL");
    const QString protocolName = protocol ? protocol->value : QStringLiteral("TCP");
    if (protocolName.compare(u"TCPS", Qt::CaseInsensitive) == 0)
        fail(ThinTexts::tcpsNotSupported());
    if (protocolName.compare(u"TCP", Qt::CaseInsensitive) != 0)
        fail(ThinTexts::protocolNotSupported(protocolName));

    ListenerAddress address;
    const NameValue *host = node.child(u"HOST");
    if (!host || host->value.isEmpty())
        fail(ThinTexts::badAddress(ThinTexts::addressWithoutHost()));
    if (!hostPattern.match(host->value).hasMatch())
        fail(ThinTexts::badAddress(ThinTexts::badHost(host->value)));
    address.host = host->value;
    if (const NameValue *port = node.child(u"PORT")) {
        if (const QString problem = portProblem(port->value, &address.port); !problem.isEmpty())
            fail(ThinTexts::badAddress(problem));
    }
    return address;
}

// Every ADDRESS under `node`, ADDRESS_LISTs opened in place, in the written order.
void collectAddresses(const NameValue &node, QList<ListenerAddress> &addresses)
{
    for (const NameValue &child : node.children) {
        if (child.isNamed(u"ADDRESS"))
            addresses.append(addressOf(child));
        else if (child.isNamed(u"ADDRESS_LIST"))
            collectAddresses(child, addresses);
    }
}

QString valueOf(const NameValue *node, QStringView name)
{
    const NameValue *child = node ? node->child(name) : nullptr;
    return child ? child->value : QString();
}

ConnectTarget fromDescriptor(const QString &text, const TextSource &source)
{
    QString problem;
    const std::optional<NameValue> root = parseNameValue(text, &problem);
    if (!root)
        source.malformed(problem);
    if (root->isNamed(u"DESCRIPTION_LIST"))
        fail(ThinTexts::descriptionListNotSupported());
    if (!root->isNamed(u"DESCRIPTION"))
        source.malformed(ThinTexts::notADescription(root->name));

    ConnectTarget target;
    collectAddresses(*root, target.addresses);
    if (target.addresses.isEmpty())
        fail(ThinTexts::noAddress());
    const NameValue *data = root->child(u"CONNECT_DATA");
    setConnectData(target, valueOf(data, u"SERVICE_NAME"), valueOf(data, u"SID"), valueOf(data, u"SERVER"),
                   valueOf(data, u"INSTANCE_NAME"), source);
    return target;
}

ConnectTarget fromText(const QString &text, const TextSource &source)
{
    if (text.startsWith(u'('))
        return fromDescriptor(text, source);
    return fromEasyConnect(text, source);
}

// An alias of tnsnames.ora: TNS_ADMIN's file first, then ORACLE_HOME's.
ConnectTarget fromAlias(const QString &alias, const ConnectEnvironment &environment)
{
    QStringList files;
    if (!environment.tnsAdmin.isEmpty())
        files.append(QDir(environment.tnsAdmin).filePath(QStringLiteral("tnsnames.ora")));
    if (!environment.oracleHome.isEmpty())
        files.append(QDir(environment.oracleHome).filePath(QStringLiteral("network/admin/tnsnames.ora")));
    QStringList searched;
    for (const QString &file : files) {
        if (const std::optional<TnsEntry> entry = findTnsEntry(file, alias, &searched))
            return fromText(entry->value, TextSource{alias, alias, entry->file});
    }
    fail(ThinTexts::aliasNotFound(alias, searched));
}

// A value that holds '#' is quoted: unquoted, a reader of the descriptor
// would take it for the start of a comment.
QString descriptorValue(const QString &value)
{
    return value.contains(u'#') ? u'"' + value + u'"' : value;
}

QString cidValue(QString value)
{
    return value.replace(cidUnsafe, QStringLiteral("_"));
}

QString operatingSystemUser()
{
    if (const passwd *entry = getpwuid(geteuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

} // namespace

ConnectEnvironment ConnectEnvironment::current()
{
    return ConnectEnvironment{qEnvironmentVariable("TNS_ADMIN"), qEnvironmentVariable("ORACLE_HOME"),
                              QCoreApplication::applicationName(), QSysInfo::machineHostName(),
                              operatingSystemUser()};
}

QByteArray ConnectTarget::descriptorFor(const ListenerAddress &address) const
{
    QString connectData = sid.isEmpty() ? QStringLiteral("(SERVICE_NAME=%1)").arg(descriptorValue(serviceName))
                                        : QStringLiteral("(SID=%1)").arg(descriptorValue(sid));
    if (!server.isEmpty())
        connectData += QStringLiteral("(SERVER=%1)").arg(server);
    if (!instanceName.isEmpty())
        connectData += QStringLiteral("(INSTANCE_NAME=%1)").arg(descriptorValue(instanceName));
    connectData += QStringLiteral("(CID=(PROGRAM=%1)(HOST=%2)(USER=%3))")
                       .arg(cidValue(program), cidValue(machine), cidValue(osUser));
    return QStringLiteral("(DESCRIPTION=(ADDRESS=(PROTOCOL=tcp)(HOST=%1)(PORT=%2))(CONNECT_DATA=%3))")
        .arg(address.host, QString::number(address.port), connectData)
        .toUtf8();
}

ConnectTarget resolveConnectTarget(const QString &text, const ConnectEnvironment &environment)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        fail(ThinTexts::emptyConnectText());
    // A bare name is an alias, as the client library's default naming order
    // (tnsnames.ora before Easy Connect) has it; a host alone would need ":port".
    const bool easyConnectOrDescriptor = trimmed.startsWith(u'(') || trimmed.contains(u':') || trimmed.contains(u'/');
    ConnectTarget target = easyConnectOrDescriptor ? fromText(trimmed, TextSource{trimmed, {}, {}})
                                                   : fromAlias(trimmed, environment);
    target.program = environment.program;
    target.machine = environment.machine;
    target.osUser = environment.osUser;
    return target;
}
