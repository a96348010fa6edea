// Defaults as the client library has them: a DESCRIPTION_LIST balances its
// descriptions and fails over between them; a DESCRIPTION or ADDRESS_LIST
// fails over between its addresses and does not balance them.
#include "ConnectTextReader.h"

#include "EasyConnectText.h"
#include "Failure.h"
#include "ThinFailure.h"
#include "ThinTexts.h"
#include "TnsNamesFile.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>

namespace {

// What may stand in a descriptor without changing its structure. A host is a
// name, an IPv4 or an IPv6 address (zone included); a service, SID or
// instance name what Oracle allows in them. Anything else is refused rather
// than escaped: no real name needs it.
const QRegularExpression hostPattern(QStringLiteral("^[A-Za-z0-9._:%-]+$"));
const QRegularExpression namePattern(QStringLiteral("^[A-Za-z0-9._$#-]+$"));

// However a descriptor is written, no more than these are tried.
constexpr qsizetype mostDescriptions = 16;
constexpr qsizetype mostAddresses = 32;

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

// The connect data as a description holds it, checked.
void setConnectData(ConnectDescription &description, const QString &service, const QString &sid,
                    const QString &server, const QString &instance, const TextSource &source)
{
    if (!service.isEmpty() && !sid.isEmpty())
        source.malformed(ThinTexts::serviceAndSid());
    checkName(QStringLiteral("SERVICE_NAME"), service, source);
    checkName(QStringLiteral("SID"), sid, source);
    checkName(QStringLiteral("INSTANCE_NAME"), instance, source);
    const QString upperServer = server.toUpper();
    if (!server.isEmpty() && upperServer != u"DEDICATED" && upperServer != u"SHARED" && upperServer != u"POOLED")
        source.malformed(ThinTexts::badServer(server));
    description.serviceName = service;
    description.sid = sid;
    description.server = upperServer;
    description.instanceName = instance;
}

// ON/YES/TRUE or OFF/NO/FALSE, in any case.
bool switchOf(const QString &name, const QString &value, const TextSource &source)
{
    const QString word = value.trimmed().toLower();
    if (word == u"on" || word == u"yes" || word == u"true")
        return true;
    if (word == u"off" || word == u"no" || word == u"false")
        return false;
    source.malformed(ThinTexts::badSwitch(name, value));
}

void setTiming(ConnectTiming &timing, const QString &name, const QString &value, const TextSource &source)
{
    QString problem;
    timing.set(name, value, &problem);
    if (!problem.isEmpty())
        source.malformed(problem);
}

// [tcp://][//]host[:port][,host[:port]...][/service[:server][/instance]][?parameters]
ConnectTarget fromEasyConnect(const QString &text, const TextSource &source)
{
    if (startsWith(text, "tcps://"))
        fail(ThinTexts::tcpsNotSupported());
    QString problem;
    const std::optional<EasyConnectText> parsed = parseEasyConnect(text, &problem);
    if (!parsed)
        source.malformed(problem);
    if (parsed->hosts.size() > mostAddresses)
        source.malformed(ThinTexts::tooManyAddresses(mostAddresses));

    ConnectDescription description;
    for (const EasyConnectText::Host &host : parsed->hosts) {
        ListenerAddress address;
        address.host = host.host;
        if (!hostPattern.match(address.host).hasMatch())
            source.malformed(ThinTexts::badHost(address.host));
        if (!host.port.isEmpty()) {
            if (const QString portFault = portProblem(host.port, &address.port); !portFault.isEmpty())
                source.malformed(portFault);
        }
        description.addresses.children.append(AddressNode{address, {}});
    }
    for (const auto &[name, value] : parsed->parameters) {
        if (name.compare(u"failover", Qt::CaseInsensitive) == 0)
            description.addresses.failover = switchOf(name, value, source);
        else if (name.compare(u"load_balance", Qt::CaseInsensitive) == 0)
            description.addresses.loadBalance = switchOf(name, value, source);
        else if (!description.timing.set(name, value, &problem))
            fail(ThinTexts::unknownEasyConnectParameter(source.file.isEmpty() ? source.typed : source.alias, name));
        else if (!problem.isEmpty())
            source.malformed(problem);
    }
    setConnectData(description, parsed->service, QString(), parsed->server, parsed->instance, source);
    ConnectTarget target;
    target.descriptions.append(description);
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

// `list` (a DESCRIPTION or an ADDRESS_LIST) as an address list: its
// ADDRESSes and ADDRESS_LISTs in the written order, and its own
// LOAD_BALANCE and FAILOVER.
AddressNode addressListOf(const NameValue &list, const TextSource &source)
{
    AddressNode node;
    for (const NameValue &child : list.children) {
        if (child.isNamed(u"ADDRESS"))
            node.children.append(AddressNode{addressOf(child), {}});
        else if (child.isNamed(u"ADDRESS_LIST"))
            node.children.append(addressListOf(child, source));
        else if (child.isNamed(u"LOAD_BALANCE"))
            node.loadBalance = switchOf(child.name, child.value, source);
        else if (child.isNamed(u"FAILOVER"))
            node.failover = switchOf(child.name, child.value, source);
    }
    // An empty ADDRESS_LIST adds no address to try.
    node.children.removeIf([](const AddressNode &child) { return !child.address && child.children.isEmpty(); });
    return node;
}

QString valueOf(const NameValue *node, QStringView name)
{
    const NameValue *child = node ? node->child(name) : nullptr;
    return child ? child->value : QString();
}

ConnectDescription descriptionOf(const NameValue &root, const TextSource &source)
{
    ConnectDescription description;
    description.addresses = addressListOf(root, source);
    const qsizetype addresses = description.addresses.addressCount();
    if (addresses == 0)
        fail(ThinTexts::noAddress());
    if (addresses > mostAddresses)
        source.malformed(ThinTexts::tooManyAddresses(mostAddresses));
    for (const NameValue &child : root.children) {
        if (child.children.isEmpty())
            setTiming(description.timing, child.name, child.value, source);
        if (child.isNamed(u"SOURCE_ROUTE") && switchOf(child.name, child.value, source))
            description.sourceRoute = root;
        if (child.isNamed(u"ENABLE") && child.value.compare(u"BROKEN", Qt::CaseInsensitive) == 0)
            description.enableBroken = true;
    }
    const NameValue *data = root.child(u"CONNECT_DATA");
    setConnectData(description, valueOf(data, u"SERVICE_NAME"), valueOf(data, u"SID"), valueOf(data, u"SERVER"),
                   valueOf(data, u"INSTANCE_NAME"), source);
    return description;
}

ConnectTarget fromDescriptor(const QString &text, const TextSource &source)
{
    QString problem;
    const std::optional<NameValue> root = parseNameValue(text, &problem);
    if (!root)
        source.malformed(problem);
    ConnectTarget target;
    if (root->isNamed(u"DESCRIPTION")) {
        target.descriptions.append(descriptionOf(*root, source));
        return target;
    }
    if (!root->isNamed(u"DESCRIPTION_LIST"))
        source.malformed(ThinTexts::notADescription(root->name));
    target.loadBalance = true;
    for (const NameValue &child : root->children) {
        if (child.isNamed(u"DESCRIPTION")) {
            if (target.descriptions.size() == mostDescriptions)
                source.malformed(ThinTexts::tooManyDescriptions(mostDescriptions));
            target.descriptions.append(descriptionOf(child, source));
        } else if (child.isNamed(u"LOAD_BALANCE")) {
            target.loadBalance = switchOf(child.name, child.value, source);
        } else if (child.isNamed(u"FAILOVER")) {
            target.failover = switchOf(child.name, child.value, source);
        }
    }
    if (target.descriptions.isEmpty())
        fail(ThinTexts::noAddress());
    return target;
}

ConnectTarget fromText(const QString &text, const TextSource &source)
{
    if (text.startsWith(u'('))
        return fromDescriptor(text, source);
    return fromEasyConnect(text, source);
}

// An alias of tnsnames.ora: TNS_ADMIN's file first, then ORACLE_HOME's.
// A name without a domain takes sqlnet.ora's default one, as the client
// library looks it up.
ConnectTarget fromAlias(const QString &name, const ConnectEnvironment &environment, const SqlNetSettings &settings)
{
    const QString alias = name.contains(u'.') || settings.defaultDomain.isEmpty()
        ? name
        : name + u'.' + settings.defaultDomain;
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

} // namespace

ConnectTarget readConnectText(const QString &text, const ConnectEnvironment &environment,
                              const SqlNetSettings &settings)
{
    // A bare name is an alias, as the client library's default naming order
    // (tnsnames.ora before Easy Connect) has it; a host alone would need ":port".
    const bool easyConnectOrDescriptor = text.startsWith(u'(') || text.contains(u':') || text.contains(u'/')
        || text.contains(u',') || text.contains(u'?');
    if (easyConnectOrDescriptor)
        return fromText(text, TextSource{text, {}, {}});
    return fromAlias(text, environment, settings);
}
